#pragma once
// The debug console: information, warning and error lines, UTF-8, sent to every installed sink.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };
const char* ToString(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogLine& line) = 0;
};

class Debug {
public:
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);
};

// Prints to a stream: rich-text colour tags become ANSI colours on a terminal, and are kept
// verbatim otherwise.
class TerminalSink : public LogSink {
public:
    explicit TerminalSink(std::FILE* out = stdout, bool colours = false);
    void Write(const LogLine& line) override;
    static std::string ToAnsi(std::string_view richText);

private:
    std::FILE* out_;
    bool colours_;
};

// Records every line while alive; tests read it back.
class LogCapture : public LogSink {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(const LogLine& line) override { lines_.push_back(line); }
    const std::vector<LogLine>& Lines() const { return lines_; }
    std::vector<std::string> Texts() const;
    std::vector<std::string> Texts(LogLevel level) const;
    // Whether some line contains `fragment` (at any level, or at the given one).
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    std::size_t Count(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
};

// Renderings of the numeric formats the log texts use.
std::string FormatF1(double v);                    // "{0:F1}": one decimal, '.' separator
std::string FormatPercent(double v, int decimals);  // "{0:P0}": 0.5 -> "50%"
// The whole percent FormatPercent(v, 0) prints, when it prints it from an integer (false beyond
// 10^15 percent and for NaN): a text built from it stays right while the whole percent does.
bool WholePercent(double v, long long* whole);

}  // namespace engine
