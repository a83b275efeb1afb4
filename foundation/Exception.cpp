#include "foundation/Exception.h"

namespace ZAN_STD {

cException::cException(int32_t line, const char* sourcePath)
    : line_(line), file_(sourcePath ? sourcePath : "") {}

cMessageException::cMessageException(const char* message, int32_t line, const char* sourcePath)
    : cException(line, sourcePath), message_(message ? message : "") {}

cMessageException::cMessageException(const char* message) : cMessageException(message, 0, "") {}

} // namespace ZAN_STD
