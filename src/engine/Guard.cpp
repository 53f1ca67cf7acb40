/*
 * Turns a captured exception into log text by rethrowing it, since an exception_ptr gives no
 * direct access.
 */
#include "engine/Guard.h"

#include <stdexcept>

namespace engine {

std::string DescribeException(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace engine
