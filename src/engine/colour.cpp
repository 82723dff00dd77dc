#include "engine/colour.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/colour_list.h"
#include "engine/processor.h"
#include "text/gbk.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace kelvane::engine {
namespace {

bool IsBlank(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Up to 16 hexadecimal digits, stopping at the first other character.
std::uint64_t ReadHex(std::string_view text) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < text.size() && i < 16; ++i) {
        const int digit = HexValue(static_cast<unsigned char>(text[i]));
        if (digit < 0) break;
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return value;
}

WideColourItem MakeItem(std::uint64_t colour, std::uint64_t tolerance) {
    WideColourItem item;
    item.red = static_cast<std::int64_t>(colour >> 16);
    item.green = static_cast<std::int64_t>(colour >> 8 & 0xFF);
    item.blue = static_cast<std::int64_t>(colour & 0xFF);
    item.redTolerance = static_cast<std::int64_t>(tolerance >> 16);
    item.greenTolerance = static_cast<std::int64_t>(tolerance >> 8 & 0xFF);
    item.blueTolerance = static_cast<std::int64_t>(tolerance & 0xFF);
    return item;
}

// Full-width forms (A3A1..A3FE) to ASCII, the ideographic space to a space,
// then every space removed.
std::string HalfWidthWithoutSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = text::CharLength(text, i);
        if (length == 2) {
            const auto lead = static_cast<unsigned char>(text[i]);
            const auto trail = static_cast<unsigned char>(text[i + 1]);
            if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
                out.push_back(static_cast<char>(trail - 0x80));
            } else if (!(lead == 0xA1 && trail == 0xA1)) {
                out.append(text.substr(i, 2));
            }
        } else if (text[i] != ' ') {
            out.push_back(text[i]);
        }
        i += length;
    }
    std::erase(out, ' ');
    return out;
}

std::mutex& ColourListMutex() {
    static std::mutex mutex;
    return mutex;
}

int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

void Paint(std::uint8_t* pixel, bool foreground) {
    const std::uint8_t value = foreground ? 255 : 0;
    pixel[0] = value;
    pixel[1] = value;
    pixel[2] = value;
}

// The threshold of maximal between-class variance, in single precision.
int OtsuThreshold(const std::vector<std::uint64_t>& histogram, std::uint64_t total) {
    float share[257] = {};
    for (int k = 1; k <= 256; ++k) {
        share[k] = static_cast<float>(histogram[k - 1]) / static_cast<float>(total);
    }
    int best = 0;
    float bestScore = 0.0f;
    bool haveBest = false;
    for (int j = 1; j <= 256; ++j) {
        float weightA = 0.0f;
        float weightB = 0.0f;
        float sumA = 0.0f;
        float sumB = 0.0f;
        for (int k = 1; k <= 256; ++k) {
            // Share k counts grey k - 1; class A holds the greys below j.
            if (k - 1 < j) {
                weightA += share[k];
                sumA += static_cast<float>(k) * share[k];
            } else {
                weightB += share[k];
                sumB += static_cast<float>(k) * share[k];
            }
        }
        const float meanA = sumA / weightA;
        const float meanB = sumB / weightB;
        const float score = weightA * weightB * (meanA - meanB) * (meanA - meanB);
        if (std::isnan(score)) continue;
        if (!haveBest || score > bestScore) {
            best = j;
            bestScore = score;
            haveBest = true;
        }
    }
    return best;
}

void NeighbourhoodThreshold(CaptureBuffer& picture, int n, int percent) {
    const int w = picture.width;
    const int h = picture.height;
    const int radius = (w / 8) / 2;
    // Summed table of the grey values before any pixel changes.
    std::vector<std::int64_t> sums(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        std::int64_t row = 0;
        for (int x = 0; x < w; ++x) {
            row += picture.Pixel(x, y)[0];
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            sums[i] = row + (y > 0 ? sums[i - w] : 0);
        }
    }
    auto at = [&](int x, int y) { return sums[static_cast<std::size_t>(y) * w + x]; };
    for (int y = 0; y < h; ++y) {
        const int y0 = std::max(y - radius, 0);
        const int y1 = std::min(y + radius, h - 1);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(x - radius, 0);
            const int x1 = std::min(x + radius, w - 1);
            const std::int64_t sum = at(x1, y1) - at(x1, y0) - at(x0, y1) + at(x0, y0);
            const std::int64_t cells = static_cast<std::int64_t>(x1 - x0) * (y1 - y0);
            const std::int64_t limit = sum * (100 - percent) / 100;
            std::uint8_t* pixel = picture.Pixel(x, y);
            const std::int64_t weighted = cells * pixel[0];
            Paint(pixel, n == -6 ? weighted < limit : weighted >= limit);
        }
    }
}

// Four pixels' foreground flags (bit k for pixel k) as their picture bytes
// and their mask cells.
struct FourPixels {
    std::uint64_t low = 0;   // bytes 0..7 of the twelve picture bytes
    std::uint32_t high = 0;  // bytes 8..11
    std::uint32_t mask = 0;  // four mask cells of 0 or 1
};

constexpr std::array<FourPixels, 16> kFourPixels = [] {
    std::array<FourPixels, 16> table{};
    for (unsigned bits = 0; bits < 16; ++bits) {
        std::uint8_t bytes[12] = {};
        std::uint32_t mask = 0;
        for (unsigned k = 0; k < 4; ++k) {
            const bool on = (bits >> k & 1) != 0;
            for (unsigned b = 0; b < 3; ++b) bytes[k * 3 + b] = on ? 0xFF : 0;
            mask |= static_cast<std::uint32_t>(on ? 1 : 0) << (8 * k);
        }
        for (unsigned b = 0; b < 8; ++b) table[bits].low |= std::uint64_t{bytes[b]} << (8 * b);
        for (unsigned b = 0; b < 4; ++b)
            table[bits].high |= static_cast<std::uint32_t>(bytes[8 + b]) << (8 * b);
        table[bits].mask = mask;
    }
    return table;
}();

// Writes four pixels' flags (bit k for pixel k) to the picture at `p` and,
// when given, to four mask cells at `mask`.
inline void PutFour(std::uint8_t* p, std::uint8_t* mask, unsigned bits) {
    const FourPixels& four = kFourPixels[bits];
    std::memcpy(p, &four.low, 8);
    std::memcpy(p + 8, &four.high, 4);
    if (mask != nullptr) std::memcpy(mask, &four.mask, 4);
}

#if defined(__SSE2__)
// The weighted grey sums of four pixels compared with a limit, four at a
// time: each pixel's three bytes are spread to a 32-bit lane, blue and red
// are multiplied and added as 16-bit pairs, green on its own.
class FourThreshold {
  public:
    FourThreshold(int limit, bool above)
        : blueRed_(_mm_set1_epi32(114 | 299 << 16)),
          green_(_mm_set1_epi32(587)),
          limitBelow_(_mm_set1_epi32(limit - 1)),
          flip_(_mm_set1_epi32(above ? 0 : -1)) {}

    // Bit k set when pixel k at `p` is foreground; reads 16 bytes from `p`.
    unsigned operator()(const std::uint8_t* p) const {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i first = _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));
        const __m128i second = _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9));
        const __m128i pixels = _mm_unpacklo_epi64(first, second);
        const __m128i blueRed = _mm_and_si128(pixels, _mm_set1_epi32(0x00FF00FF));
        const __m128i green = _mm_and_si128(_mm_srli_epi32(pixels, 8), _mm_set1_epi32(0xFF));
        const __m128i sum =
            _mm_add_epi32(_mm_madd_epi16(blueRed, blueRed_), _mm_madd_epi16(green, green_));
        const __m128i on = _mm_xor_si128(_mm_cmpgt_epi32(sum, limitBelow_), flip_);
        return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(on)));
    }

  private:
    __m128i blueRed_;
    __m128i green_;
    __m128i limitBelow_;
    __m128i flip_;
};
#endif

#if defined(__SSE2__) && defined(__GNUC__)
#define KELVANE_SIXTEEN_PIXELS 1
// The fixed thresholds of FixedThreshold, sixteen pixels (48 bytes) at a
// time, on processors with byte shuffles: each group of four pixels is
// shuffled to 16-bit blue, red, green and zero lanes, multiplied and added
// in pairs, and the pairs added; the flags are packed to one byte a pixel
// and spread to the picture's three.
struct SixteenPixels {
    __m128i limitBelow;
    __m128i flip;

    // 0 or -1 in each 32-bit lane for the four pixels in bytes 0..11 of v.
    __attribute__((target("ssse3"))) __m128i Four(__m128i v) const {
        const __m128i weights = _mm_setr_epi16(114, 299, 587, 0, 114, 299, 587, 0);
        const __m128i first = _mm_madd_epi16(
            _mm_shuffle_epi8(
                v, _mm_setr_epi8(0, -1, 2, -1, 1, -1, -1, -1, 3, -1, 5, -1, 4, -1, -1, -1)),
            weights);
        const __m128i last = _mm_madd_epi16(
            _mm_shuffle_epi8(
                v, _mm_setr_epi8(6, -1, 8, -1, 7, -1, -1, -1, 9, -1, 11, -1, 10, -1, -1, -1)),
            weights);
        return _mm_xor_si128(_mm_cmpgt_epi32(_mm_hadd_epi32(first, last), limitBelow), flip);
    }

    // Thresholds the first pixels of `count` at `pixels`, sixteen at a
    // time, into `mask` and, when `paint`, the picture; returns how many.
    __attribute__((target("ssse3"))) std::size_t Run(std::uint8_t* pixels, std::size_t count,
                                                     std::uint8_t* mask, bool paint) const {
        std::size_t i = 0;
        for (; i + 16 <= count; i += 16) {
            std::uint8_t* p = pixels + i * 3;
            auto* at = reinterpret_cast<__m128i*>(p);
            const __m128i a = _mm_loadu_si128(at);
            const __m128i b = _mm_loadu_si128(at + 1);
            const __m128i c = _mm_loadu_si128(at + 2);
            const __m128i on = _mm_packs_epi16(
                _mm_packs_epi32(Four(a), Four(_mm_alignr_epi8(b, a, 12))),
                _mm_packs_epi32(Four(_mm_alignr_epi8(c, b, 8)), Four(_mm_srli_si128(c, 4))));
            if (mask != nullptr) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(mask + i),
                                 _mm_and_si128(on, _mm_set1_epi8(1)));
            }
            if (!paint) continue;
            _mm_storeu_si128(at, _mm_shuffle_epi8(on, _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3,
                                                                    3, 4, 4, 4, 5)));
            _mm_storeu_si128(at + 1, _mm_shuffle_epi8(on, _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8,
                                                                        8, 8, 9, 9, 9, 10, 10)));
            _mm_storeu_si128(
                at + 2, _mm_shuffle_epi8(on, _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13,
                                                           14, 14, 14, 15, 15, 15)));
        }
        return i;
    }
};

// The same for a picture not to be kept, thirty-two pixels (96 bytes) at a
// time on processors with 256-bit integer lanes: each lane holds a group
// of four pixels, and the flags come out of the packs in lane order, put
// back in pixel order by one permutation.
struct ThirtyTwoPixels {
    int limitBelow;
    int flip;

    // The 256-bit constants of a run.
    struct Lanes {
        __m256i firstTwo;
        __m256i lastTwo;
        __m256i weights;
        __m256i below;
        __m256i flip;
    };

    // Pixels 4k..4k+3 of `p` in the low lane and 4k+4..4k+7 in the high
    // one: 0 or -1 in each 32-bit lane.
    __attribute__((target("avx2"))) static __m256i Eight(const std::uint8_t* p, const Lanes& l) {
        const __m256i v = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 12),
                                              reinterpret_cast<const __m128i*>(p));
        const __m256i first = _mm256_madd_epi16(_mm256_shuffle_epi8(v, l.firstTwo), l.weights);
        const __m256i last = _mm256_madd_epi16(_mm256_shuffle_epi8(v, l.lastTwo), l.weights);
        return _mm256_xor_si256(_mm256_cmpgt_epi32(_mm256_hadd_epi32(first, last), l.below),
                                l.flip);
    }

    // Thresholds the first pixels of `count` at `pixels` into `mask`, while
    // the last group's 16-byte load stays inside them; returns how many.
    __attribute__((target("avx2"))) std::size_t Run(const std::uint8_t* pixels, std::size_t count,
                                                    std::uint8_t* mask) const {
        const Lanes lanes{
            _mm256_setr_epi8(0, -1, 2, -1, 1, -1, -1, -1, 3, -1, 5, -1, 4, -1, -1, -1, 0, -1, 2, -1,
                             1, -1, -1, -1, 3, -1, 5, -1, 4, -1, -1, -1),
            _mm256_setr_epi8(6, -1, 8, -1, 7, -1, -1, -1, 9, -1, 11, -1, 10, -1, -1, -1, 6, -1, 8,
                             -1, 7, -1, -1, -1, 9, -1, 11, -1, 10, -1, -1, -1),
            _mm256_setr_epi16(114, 299, 587, 0, 114, 299, 587, 0, 114, 299, 587, 0, 114, 299, 587,
                              0),
            _mm256_set1_epi32(limitBelow), _mm256_set1_epi32(flip)};
        const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
        const __m256i one = _mm256_set1_epi8(1);
        std::size_t i = 0;
        // The last load reads bytes 84..99 of the 96: four past the group.
        for (; (i + 32) * 3 + 4 <= count * 3; i += 32) {
            const std::uint8_t* p = pixels + i * 3;
            const __m256i low = _mm256_packs_epi32(Eight(p, lanes), Eight(p + 24, lanes));
            const __m256i high = _mm256_packs_epi32(Eight(p + 48, lanes), Eight(p + 72, lanes));
            const __m256i on = _mm256_permutevar8x32_epi32(_mm256_packs_epi16(low, high), order);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(mask + i), _mm256_and_si256(on, one));
        }
        return i;
    }
};

#endif

// The fixed thresholds (n in 0..510) on a picture not yet grey, in one
// pass: grey >= n is the weighted sum at or above n * 1000, which spares the
// division, and four pixels are written with two stores. Fills `mask`
// (count cells) when given; a picture not to be kept may be left as it was
// (the mask must then be given).
void FixedThreshold(CaptureBuffer& picture, int n, std::uint8_t* mask,
                    PictureAfter after = PictureAfter::kKept) {
    const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
    const bool above = n <= 255;
    const int limit = (above ? n : n - 255) * 1000;
    std::uint8_t* pixels = picture.pixels.data();
    auto foreground = [&](const std::uint8_t* p) {
        return ((p[0] * 114 + p[1] * 587 + p[2] * 299) >= limit) == above;
    };
    std::size_t i = 0;
#if defined(KELVANE_SIXTEEN_PIXELS)
    if (after != PictureAfter::kKept && mask != nullptr && Processor().wideLanes) {
        const ThirtyTwoPixels wide{limit - 1, above ? 0 : -1};
        i = wide.Run(pixels, count, mask);
    }
    if (Processor().byteShuffles) {
        const SixteenPixels sixteen{_mm_set1_epi32(limit - 1), _mm_set1_epi32(above ? 0 : -1)};
        i += sixteen.Run(pixels + i * 3, count - i, mask != nullptr ? mask + i : nullptr,
                         after == PictureAfter::kKept);
    }
#endif
#if defined(__SSE2__)
    // Each step reads 16 bytes for 12: it stops while 4 more bytes follow.
    const FourThreshold four(limit, above);
    for (; (i + 8) * 3 + 4 <= count * 3; i += 8) {
        std::uint8_t* p = pixels + i * 3;
        const unsigned bits = four(p) | four(p + 12) << 4;
        PutFour(p, mask != nullptr ? mask + i : nullptr, bits & 15);
        PutFour(p + 12, mask != nullptr ? mask + i + 4 : nullptr, bits >> 4);
    }
#endif
    for (; i + 4 <= count; i += 4) {
        std::uint8_t* p = pixels + i * 3;
        const unsigned bits = (foreground(p) ? 1u : 0u) | (foreground(p + 3) ? 2u : 0u) |
                              (foreground(p + 6) ? 4u : 0u) | (foreground(p + 9) ? 8u : 0u);
        PutFour(p, mask != nullptr ? mask + i : nullptr, bits);
    }
    for (; i < count; ++i) {
        std::uint8_t* p = pixels + i * 3;
        const bool on = foreground(p);
        Paint(p, on);
        if (mask != nullptr) mask[i] = on ? 1 : 0;
    }
    picture.grey = after == PictureAfter::kKept;
}

}  // namespace

std::vector<WideColourItem> ParseWideColourList(std::string_view text) {
    std::lock_guard lock(ColourListMutex());
    const std::string plain = HalfWidthWithoutSpaces(text);
    std::vector<WideColourItem> items;
    for (const std::string& item : text::Split(plain, "|")) {
        if (item.empty()) continue;
        if (items.size() == kMaxColourItems) break;
        const std::vector<std::string> parts = text::Split(item, "-");
        const std::string_view colour = parts.empty() ? std::string_view{} : parts[0];
        const std::string_view tolerance = parts.size() > 1 ? std::string_view{parts[1]} : "";
        items.push_back(MakeItem(ReadHex(colour), ReadHex(tolerance)));
    }
    return items;
}

std::vector<ColourItem> ParseColourList(std::string_view text) {
    std::vector<ColourItem> items;
    for (const WideColourItem& wide : ParseWideColourList(text)) {
        ColourItem item;
        item.red = ClampToInt(wide.red);
        item.green = ClampToInt(wide.green);
        item.blue = ClampToInt(wide.blue);
        item.redTolerance = ClampToInt(wide.redTolerance);
        item.greenTolerance = ClampToInt(wide.greenTolerance);
        item.blueTolerance = ClampToInt(wide.blueTolerance);
        items.push_back(item);
    }
    return items;
}

std::size_t ColourItemCount(std::string_view text) {
    std::size_t count = 0;
    for (const std::string& item : text::Split(HalfWidthWithoutSpaces(text), "|")) {
        count += item.empty() ? 0 : 1;
    }
    return count;
}

int ReadDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(INT_MAX) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), kLimit);
    }
    return ClampToInt(negative ? -value : value);
}

void ToGrey(CaptureBuffer& picture) {
    if (picture.grey) return;
    const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
    std::uint8_t* pixel = picture.pixels.data();
    for (std::size_t i = 0; i < count && picture.pixels.size() >= (i + 1) * 3; ++i, pixel += 3) {
        pixel[0] =
            static_cast<std::uint8_t>((pixel[0] * 114 + pixel[1] * 587 + pixel[2] * 299) / 1000);
    }
    picture.grey = true;
}

void Threshold(CaptureBuffer& picture, int n, int percent) {
    if (picture.width <= 0 || picture.height <= 0) return;
    const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
    if (!picture.grey && n >= 0 && n <= 510 && picture.pixels.size() >= count * 3) {
        FixedThreshold(picture, n, nullptr);
        return;
    }
    ToGrey(picture);
    std::uint8_t* const first = picture.pixels.data();
    auto each = [&](auto&& isForeground) {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint8_t* pixel = first + i * 3;
            Paint(pixel, isForeground(pixel[0]));
        }
    };
    if (n >= 0 && n <= 255) {
        each([n](int grey) { return grey >= n; });
    } else if (n >= 256 && n <= 510) {
        each([n](int grey) { return grey < n - 255; });
    } else if (n == -1 || n == -2) {
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < count; ++i) sum += first[i * 3];
        const auto mean = static_cast<int>(sum / count);
        if (n == -1) {
            each([mean](int grey) { return grey >= mean; });
        } else {
            each([mean](int grey) { return grey < mean; });
        }
    } else if (n == -3 || n == -4) {
        std::vector<std::uint64_t> histogram(256);
        for (std::size_t i = 0; i < count; ++i) ++histogram[first[i * 3]];
        const int t = OtsuThreshold(histogram, count);
        if (n == -3) {
            each([t](int grey) { return grey >= t; });
        } else {
            each([t](int grey) { return grey < t; });
        }
    } else if (n == -5 || n == -6) {
        NeighbourhoodThreshold(picture, n, percent);
    }
    // Any other value leaves the picture grey.
}

void Invert(CaptureBuffer& picture) {
    for (std::uint8_t& byte : picture.pixels) byte = static_cast<std::uint8_t>(~byte);
}

ForegroundMask Binarize(CaptureBuffer& picture, ColourDescription colour, int invert) {
    ForegroundMask mask;
    BinarizeInto(picture, colour, invert, PictureAfter::kKept, mask);
    return mask;
}

void BinarizeInto(CaptureBuffer& picture, ColourDescription colour, int invert, PictureAfter after,
                  ForegroundMask& mask) {
    const std::size_t count = static_cast<std::size_t>(std::max(picture.width, 0)) *
                              static_cast<std::size_t>(std::max(picture.height, 0));
    if (count == 0 || picture.pixels.size() < count * 3) {
        mask.clear();
        return;
    }
    mask.resize(count);
    if (!colour.empty() && colour[0] == '#') {
        const int n = ReadDecimal(colour.substr(1));
        if (!picture.grey && n >= 0 && n <= 510 && invert == 0) {
            FixedThreshold(picture, n, mask.data(), after);
            return;
        }
        Threshold(picture, n, kNeighbourhoodPercent);
        if (invert != 0) Invert(picture);
        for (std::size_t i = 0; i < count; ++i) mask[i] = picture.pixels[i * 3] != 0 ? 1 : 0;
        return;
    }
    const std::vector<WideColourItem> items = ParseWideColourList(colour);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* pixel = picture.pixels.data() + i * 3;
        bool matched = false;
        for (const WideColourItem& item : items) {
            if (pixel[2] >= item.red - item.redTolerance &&
                pixel[2] <= item.red + item.redTolerance &&
                pixel[1] >= item.green - item.greenTolerance &&
                pixel[1] <= item.green + item.greenTolerance &&
                pixel[0] >= item.blue - item.blueTolerance &&
                pixel[0] <= item.blue + item.blueTolerance) {
                matched = true;
                break;
            }
        }
        mask[i] = (matched != (invert != 0)) ? 1 : 0;
    }
}

}  // namespace kelvane::engine
