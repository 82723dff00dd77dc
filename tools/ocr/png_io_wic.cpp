// PNG files through the system's imaging component (WIC). WIC decodes every
// PNG colour type to 8-bit blue-green-red-alpha; alpha is then composited
// onto black in linear light, as the libpng form of this file does.
// windows.h first: the other headers of the Win32 API build on it.
#include <windows.h>

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "ocr/png_io.h"
#include "platform/files.h"

namespace kelvane::ocr {

namespace {

// Owns one COM interface pointer.
template <typename T>
class Com {
  public:
    Com() = default;
    ~Com() {
        if (pointer_ != nullptr) pointer_->Release();
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    T* operator->() const { return pointer_; }
    T* get() const { return pointer_; }
    T** out() { return &pointer_; }

  private:
    T* pointer_ = nullptr;
};

// COM for this thread while the object lives (already being initialised, in
// either model, is fine).
class ComScope {
  public:
    ComScope() : result_(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

  private:
    HRESULT result_;
};

std::string Reason(HRESULT result) {
    switch (result) {
        case HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND):
        case HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND):
            return "no such file";
        case HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED):
            return "permission denied";
        case WINCODEC_ERR_COMPONENTNOTFOUND:
        case WINCODEC_ERR_UNKNOWNIMAGEFORMAT:
            return "not a picture format the system can decode";
        case WINCODEC_ERR_BADHEADER:
        case WINCODEC_ERR_BADIMAGE:
        case WINCODEC_ERR_BADSTREAMDATA:
        case WINCODEC_ERR_STREAMREAD:
        case WINCODEC_ERR_STREAMNOTAVAILABLE:
        case HRESULT_FROM_WIN32(ERROR_HANDLE_EOF):
        case E_FAIL:
            return "damaged or cut short";
        default: {
            char code[32];
            std::snprintf(code, sizeof code, "error 0x%08lX", static_cast<unsigned long>(result));
            return code;
        }
    }
}

bool OpenFactory(Com<IWICImagingFactory>& factory, HRESULT& result) {
    result = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out()));
    return SUCCEEDED(result);
}

// sRGB value (0..255) -> linear light (0..1), and back with rounding.
double ToLinear(int value) {
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
std::uint8_t FromLinear(double linear) {
    const double v =
        linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// Blue-green-red-alpha rows to blue-green-red over black.
void CompositeOnBlack(const std::vector<std::uint8_t>& bgra, std::vector<std::uint8_t>& bgr) {
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> table{};
        for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = ToLinear(i);
        return table;
    }();
    bgr.resize(bgra.size() / 4 * 3);
    for (std::size_t from = 0, to = 0; from < bgra.size(); from += 4, to += 3) {
        const std::uint8_t alpha = bgra[from + 3];
        for (int c = 0; c < 3; ++c) {
            const std::uint8_t value = bgra[from + c];
            bgr[to + c] = alpha == 255 ? value
                          : alpha == 0 ? 0
                                       : FromLinear(linear[value] * alpha / 255.0);
        }
    }
}

}  // namespace

bool ReadPng(const std::string& path, BgrPicture& picture, std::string& error) {
    std::string bytes;
    if (!ReadPngBytes(path, bytes, error)) return false;
    const ComScope com;
    const auto fail = [&](const char* what, HRESULT result) {
        error = std::string(what) + " picture " + path + ": " + Reason(result);
        return false;
    };
    HRESULT result = com.Usable() ? S_OK : E_FAIL;
    Com<IWICImagingFactory> factory;
    if (!com.Usable() || !OpenFactory(factory, result)) return fail("cannot read", result);
    Com<IWICStream> stream;
    result = factory->CreateStream(stream.out());
    if (SUCCEEDED(result)) {
        result = stream->InitializeFromMemory(reinterpret_cast<BYTE*>(bytes.data()),
                                              static_cast<DWORD>(bytes.size()));
    }
    if (FAILED(result)) return fail("cannot read", result);
    Com<IWICBitmapDecoder> decoder;
    result = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.out());
    if (FAILED(result)) return fail("cannot read", result);
    GUID container{};
    if (FAILED(decoder->GetContainerFormat(&container)) || container != GUID_ContainerFormatPng) {
        error = "cannot read picture " + path + ": not a PNG file";
        return false;
    }
    Com<IWICBitmapFrameDecode> frame;
    result = decoder->GetFrame(0, frame.out());
    if (FAILED(result)) return fail("cannot decode", result);
    UINT width = 0;
    UINT height = 0;
    result = frame->GetSize(&width, &height);
    if (FAILED(result)) return fail("cannot decode", result);
    if (!CheckPictureSize(path, width, height, error)) return false;
    Com<IWICFormatConverter> converter;
    result = factory->CreateFormatConverter(converter.out());
    if (SUCCEEDED(result)) {
        result = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                       WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom);
    }
    if (FAILED(result)) return fail("cannot decode", result);
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    result = converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(bgra.size()), bgra.data());
    if (FAILED(result)) return fail("cannot decode", result);

    BgrPicture decoded;
    decoded.width = static_cast<int>(width);
    decoded.height = static_cast<int>(height);
    CompositeOnBlack(bgra, decoded.pixels);
    picture = std::move(decoded);
    return true;
}

bool WritePng(const std::string& path, const BgrPicture& picture, std::string& error) {
    if (!CheckPictureToWrite(path, picture, error)) return false;
    const ComScope com;
    const std::wstring file = platform::PathFromUtf8(path).wstring();
    HRESULT result = com.Usable() ? S_OK : E_FAIL;
    Com<IWICImagingFactory> factory;
    Com<IWICStream> stream;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    if (com.Usable() && OpenFactory(factory, result)) result = factory->CreateStream(stream.out());
    if (SUCCEEDED(result)) result = stream->InitializeFromFilename(file.c_str(), GENERIC_WRITE);
    if (SUCCEEDED(result)) {
        result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out());
    }
    if (SUCCEEDED(result)) result = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
    if (SUCCEEDED(result)) result = encoder->CreateNewFrame(frame.out(), nullptr);
    if (SUCCEEDED(result)) result = frame->Initialize(nullptr);
    if (SUCCEEDED(result)) {
        result =
            frame->SetSize(static_cast<UINT>(picture.width), static_cast<UINT>(picture.height));
    }
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(result)) result = frame->SetPixelFormat(&format);
    if (SUCCEEDED(result) && format != GUID_WICPixelFormat24bppBGR) result = E_FAIL;
    if (SUCCEEDED(result)) {
        const UINT stride = static_cast<UINT>(picture.width) * 3;
        result = frame->WritePixels(static_cast<UINT>(picture.height), stride,
                                    static_cast<UINT>(picture.pixels.size()),
                                    const_cast<BYTE*>(picture.pixels.data()));
    }
    if (SUCCEEDED(result)) result = frame->Commit();
    if (SUCCEEDED(result)) result = encoder->Commit();
    if (FAILED(result)) {
        error = "cannot write picture " + path + ": " + Reason(result);
        return false;
    }
    return true;
}

}  // namespace kelvane::ocr
