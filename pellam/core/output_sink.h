#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace pellam {

// Where the program's standard output goes. The program writes to stdout;
// tests collect the text in memory.
class OutputSink {
  public:
    virtual ~OutputSink() = default;
    virtual void write(std::string_view text) = 0;
    virtual void flush() = 0;
    // A terminal shows progress rewritten in place; a file or pipe gets it
    // one line per step.
    virtual bool terminal() const = 0;
};

class StdioSink final : public OutputSink {
  public:
    explicit StdioSink(std::FILE* stream) : stream_(stream) {}
    void write(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stream_);
    }
    void flush() override { std::fflush(stream_); }
    bool terminal() const override;

  private:
    std::FILE* stream_;
};

class StringSink final : public OutputSink {
  public:
    void write(std::string_view text) override { text_.append(text); }
    void flush() override { ++flushes_; }
    // A terminal unless told otherwise.
    bool terminal() const override { return terminal_; }
    void setTerminal(bool terminal) { terminal_ = terminal; }
    const std::string& text() const { return text_; }
    int flushes() const { return flushes_; }
    // Returns what was written so far and starts over.
    std::string take() { return std::exchange(text_, {}); }

  private:
    std::string text_;
    int flushes_ = 0;
    bool terminal_ = true;
};

} // namespace pellam
