// Exceptions of the kernel, raised by pointer: the catcher that does not raise again deletes.
#pragma once

#include <cstdint>

namespace ZAN_STD {

class cException {
public:
    cException(int32_t line, const char* sourcePath);
    virtual ~cException() = default;

    int32_t line() const { return line_; }
    const char* file() const { return file_; }
    void setLine(int32_t line) { line_ = line; }
    void setFile(const char* sourcePath) { file_ = sourcePath ? sourcePath : ""; }

private:
    int32_t line_;
    const char* file_; // constant text of the program, not owned
};

class cMessageException : public cException {
public:
    cMessageException(const char* message, int32_t line, const char* sourcePath);
    explicit cMessageException(const char* message);

    const char* message() const { return message_; }

private:
    const char* message_; // constant text of the program, not owned
};

} // namespace ZAN_STD

namespace KERNEL {

class cMEMException : public ZAN_STD::cMessageException {
public:
    using ZAN_STD::cMessageException::cMessageException;
};

} // namespace KERNEL
