// The writer's one way of reporting where and why it refused its input.
#ifndef TAMBYLIB_WRITER_FAILURE_H
#define TAMBYLIB_WRITER_FAILURE_H

#include <string>

#include "tambywriter.h"

namespace tambywriter {

inline bool Fail(Error* error, const std::string& path, const std::string& message)
{
    if (error) {
        error->path = path;
        error->message = message;
    }
    return false;
}

}  // namespace tambywriter

#endif
