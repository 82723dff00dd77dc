// kelvane-shop run as a child process: commands go to its standard input,
// its standard output is read line by line with a time-out, its standard
// error goes to a file.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace kelvane::testing {

// Runs `program` with `arguments` and the environment changes given
// ("NAME=value"), waits for it and returns its exit code; standard error is
// kept in `errorText`, standard output in `outputText` when given.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, std::string& errorText,
               std::string* outputText = nullptr);

// The practice shop's font and size: dictionaries that read it are made
// from the same ones.
inline const std::string kShopFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
inline const std::string kShopPixelSize = "16";

// Makes `dictionary` with `ocr` mkdict from the shop's font and the sample
// glyphs of `sourceDir`; the tool's exit code, its errors in `errorText`.
int MakeShopDictionary(const std::string& ocr, const std::string& sourceDir,
                       const std::string& dictionary, std::string& errorText);

class ShopProcess {
  public:
    ShopProcess(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& errorFile);
    // The shop in the shop's font with the sample roster of `sourceDir` and a
    // fixed seed: in its plain picture (--mono), which dictionaries made from
    // the font read, or drawn as a game draws, which dictionaries learned
    // from its screen read.
    enum class Look { Mono, Game };
    static std::unique_ptr<ShopProcess> StartSample(const std::string& program,
                                                    const std::string& sourceDir,
                                                    const std::string& errorFile,
                                                    Look look = Look::Mono);
    ~ShopProcess();
    ShopProcess(const ShopProcess&) = delete;
    ShopProcess& operator=(const ShopProcess&) = delete;

    void Send(const std::string& line);
    // The next line of output, or empty after timeoutMs.
    std::string ReadLine(int timeoutMs = 5000);

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
};

}  // namespace kelvane::testing
