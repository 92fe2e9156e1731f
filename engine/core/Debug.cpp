/*
 * Sends log lines to a process-wide list of sinks, and renders numbers for log texts. The Debug
 * functions all end in Write, which builds one LogLine and passes it to the sinks in the order
 * they were added. The list does not own its sinks, so each has to be removed before it is
 * destroyed; LogCapture does this through its constructor and destructor.
 */
#include "engine/core/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace engine {
namespace {
std::vector<LogSink*>& Sinks() {
    // Built on first use, so logging works even from the initialisers of other static objects.
    static std::vector<LogSink*> sinks;
    return sinks;
}
}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "Info";
        case LogLevel::Warning: return "Warning";
        case LogLevel::Error: return "Error";
    }
    return "Info";
}

void Debug::Log(std::string_view text) { Write(LogLevel::Info, text); }
void Debug::LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogLevel::Error, text); }

void Debug::Write(LogLevel level, std::string_view text) {
    const std::vector<LogSink*>& all = Sinks();
    // Without sinks the text is not even copied.
    if (all.empty()) return;
    const LogLine line{level, std::string(text)};
    // A sink may remove itself while writing, so the sinks are copied first; there are seldom
    // more than a few, and the copy stays off the heap then.
    constexpr std::size_t kFew = 8;
    if (all.size() <= kFew) {
        LogSink* few[kFew];
        const std::size_t n = all.size();
        // A sink removed by an earlier one during this write still gets the line from the copy, so
        // it has to outlive the call.
        std::copy(all.begin(), all.end(), few);
        for (std::size_t i = 0; i < n; ++i) few[i]->Write(line);
        return;
    }
    const std::vector<LogSink*> sinks = all;
    for (LogSink* s : sinks) s->Write(line);
}

void Debug::AddSink(LogSink* sink) { Sinks().push_back(sink); }
void Debug::RemoveSink(LogSink* sink) {
    auto& s = Sinks();
    // Removes every entry of a sink that was added more than once; an unknown sink changes
    // nothing.
    s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}

TerminalSink::TerminalSink(std::FILE* out, bool colours) : out_(out), colours_(colours) {}

void TerminalSink::Write(const LogLine& line) {
    const char* prefix = line.level == LogLevel::Error ? "[Error] " : line.level == LogLevel::Warning ? "[Warning] " : "";
    // Written up to the first NUL, as a "%s" would.
    std::fputs(prefix, out_);
    std::fputs(colours_ ? ToAnsi(line.text).c_str() : line.text.c_str(), out_);
    std::fputc('\n', out_);
}

// Goes through the text once: colour tags become escape codes, bold and italic tags are dropped,
// and everything else is copied byte by byte, which leaves UTF-8 intact. A closing colour tag
// resets the terminal's style, so an outer colour does not come back after a nested one.
std::string TerminalSink::ToAnsi(std::string_view s) {
    static const std::map<std::string, const char*> names = {
        {"red", "\x1b[31m"},    {"green", "\x1b[32m"},   {"lime", "\x1b[92m"},      {"yellow", "\x1b[93m"},
        {"orange", "\x1b[33m"}, {"cyan", "\x1b[96m"},    {"lightblue", "\x1b[94m"}, {"blue", "\x1b[34m"},
        {"purple", "\x1b[35m"}, {"magenta", "\x1b[95m"}, {"white", "\x1b[97m"},     {"grey", "\x1b[90m"},
    };
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s.compare(i, 7, "<color=") == 0) {
            const std::size_t end = s.find('>', i);
            // An opening tag without its closing bracket falls through and is copied as plain
            // text.
            if (end != std::string_view::npos) {
                std::string value(s.substr(i + 7, end - i - 7));
                auto it = names.find(value);
                // Names are matched exactly, in lower case; any other value gets bright magenta,
                // so the text still stands out.
                out += it != names.end() ? it->second : "\x1b[95m";
                i = end + 1;
                continue;
            }
        }
        if (s.compare(i, 8, "</color>") == 0) {
            out += "\x1b[0m";
            i += 8;
            continue;
        }
        for (const char* tag : {"<b>", "</b>", "<i>", "</i>"}) {
            const std::size_t n = std::char_traits<char>::length(tag);
            if (s.compare(i, n, tag) == 0) {
                i += n;
                // A continue here would only go on with the inner loop over the tags.
                goto next;
            }
        }
        out += s[i++];
    next:;
    }
    return out;
}

LogCapture::LogCapture() { Debug::AddSink(this); }
LogCapture::~LogCapture() { Debug::RemoveSink(this); }

std::vector<std::string> LogCapture::Texts() const {
    std::vector<std::string> t;
    for (const auto& l : lines_) t.push_back(l.text);
    return t;
}
std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::vector<std::string> t;
    for (const auto& l : lines_)
        if (l.level == level) t.push_back(l.text);
    return t;
}
bool LogCapture::Contains(std::string_view f) const { return Count(f) > 0; }
bool LogCapture::Contains(LogLevel level, std::string_view f) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.level == level && l.text.find(f) != std::string::npos; });
}
// Counts lines, not occurrences: a line that holds the fragment twice adds one.
std::size_t LogCapture::Count(std::string_view f) const {
    return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(),
                                                  [&](const LogLine& l) { return l.text.find(f) != std::string::npos; }));
}

std::string FormatF1(double v) {
    std::string s = fmt::format("{:.1f}", v);
    // Small negative values round to a negative zero: -0.04 prints as "-0.0" and is returned as
    // "0.0".
    return s == "-0.0" ? "0.0" : s;
}

bool WholePercent(double v, long long* whole) {
    // The test below is negated so that NaN, which fails every comparison, is turned away with the
    // huge values. With ties to even, 0.125 makes 12.5 and gives 12.
    const double percent = v * 100.0;
    // Rounding to the nearest, ties to even, is what the fixed format does with the exact value,
    // and integers print the same either way.
    if (!(std::fabs(percent) < 1e15)) return false;
    *whole = static_cast<long long>(std::nearbyint(percent));
    return true;
}

std::string FormatPercent(double v, int decimals) {
    // Whole percents are shown every frame the aim moves.
    long long whole = 0;
    // An integer zero has no sign, so -0.001 gives "0%" without the clean-up below.
    if (decimals == 0 && WholePercent(v, &whole)) return std::to_string(whole) + '%';
    const double percent = v * 100.0;
    std::string s = fmt::format("{:.{}f}%", percent, decimals);
    // Drops the minus only when no other digit than zero is shown: with one decimal, -0.0001 gives
    // "-0.0%" and becomes "0.0%", while "-0.1%" keeps its sign.
    if (s[0] == '-' && s.find_first_not_of("-0.%") == std::string::npos) s.erase(0, 1);
    return s;
}

}  // namespace engine
