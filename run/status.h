// One way to say how an operation ended: well, refused (an input that is not acceptable), or a
// file or folder that could not be read or written; with the text the user is shown.
#ifndef HITMAPPER_RUN_STATUS_H_
#define HITMAPPER_RUN_STATUS_H_

#include <string>
#include <utility>

class Status {
  public:
    Status() = default;
    static Status Ok() { return Status(); }
    static Status Refused(std::string message) { return Status(Code::kRefused, std::move(message)); }
    static Status IoError(std::string message) { return Status(Code::kIoError, std::move(message)); }

    bool ok() const { return m_Code == Code::kOk; }
    bool IsRefused() const { return m_Code == Code::kRefused; }
    bool IsIoError() const { return m_Code == Code::kIoError; }
    // Empty for a status that is ok.
    const std::string& message() const { return m_Message; }

  private:
    enum class Code { kOk, kRefused, kIoError };
    Status(Code code, std::string message) : m_Code(code), m_Message(std::move(message)) {}

    Code m_Code = Code::kOk;
    std::string m_Message;
};

#endif  // HITMAPPER_RUN_STATUS_H_
