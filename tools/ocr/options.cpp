#include "ocr/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kelvane::ocr {

std::optional<std::string> Arguments::Get(std::string_view name) const {
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

bool ParseArguments(const std::vector<std::string>& args, std::span<const OptionSpec> specs,
                    Arguments& parsed, std::string& error) {
    parsed = {};
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            parsed.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = word;
        std::optional<std::string> inlineValue;
        if (const auto equals = word.find('=');
            word.starts_with("--") && equals != std::string::npos) {
            name = word.substr(0, equals);
            inlineValue = word.substr(equals + 1);
        }
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& candidate : specs) {
            if (candidate.name == name) spec = &candidate;
        }
        if (spec == nullptr) {
            error = "unknown option " + name;
            return false;
        }
        if (parsed.Has(name)) {
            error = "option " + name + " given twice";
            return false;
        }
        if (!spec->takesValue) {
            if (inlineValue) {
                error = "option " + name + " takes no value";
                return false;
            }
            parsed.values.emplace(name, std::string{});
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = "option " + name + " needs a value";
                return false;
            }
            inlineValue = args[++i];
        }
        parsed.values.emplace(name, *inlineValue);
    }
    return true;
}

namespace {

bool ParseInt(std::string_view text, int& value) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc{} && end == last;
}

}  // namespace

bool ParseRect(std::string_view text, Rect& rect, std::string& error) {
    int numbers[4] = {};
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = i < 3 ? text.find(',', start) : text.size();
        if (comma == std::string_view::npos ||
            !ParseInt(text.substr(start, comma - start), numbers[i])) {
            error =
                "--rect must be X1,Y1,X2,Y2 (four whole numbers), not '" + std::string(text) + "'";
            return false;
        }
        start = comma + 1;
    }
    rect = {numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

bool ParseSimilarity(std::string_view text, float& similarity, std::string& error) {
    const std::string copy(text);
    char* end = nullptr;
    const float value = copy.empty() ? NAN : std::strtof(copy.c_str(), &end);
    if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value) ||
        value < 0.0f || value > 1.0f) {
        error = "--similarity must be a number from 0 to 1, not '" + copy + "'";
        return false;
    }
    similarity = value;
    return true;
}

bool ParseWholeNumber(std::string_view name, std::string_view text, int low, int high, int& value,
                      std::string& error) {
    int parsed = 0;
    if (!ParseInt(text, parsed) || parsed < low || parsed > high) {
        error = std::string(name) + " must be a whole number from " + std::to_string(low) + " to " +
                std::to_string(high) + ", not '" + std::string(text) + "'";
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace kelvane::ocr
