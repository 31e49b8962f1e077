// Stands in for the live-update library in the tests: remembers how it was
// called.
#include <string>

namespace {
std::string lastCall;
}

extern "C" __attribute__((visibility("default"))) int QuorbelLiveUpdate(const char *productCode,
                                                                         const char *productName,
                                                                         const char *programPath)
{
    lastCall = std::string(productCode) + '|' + productName + '|' + programPath;
    return 1;
}

extern "C" __attribute__((visibility("default"))) const char *QuorbelTestLastCall()
{
    return lastCall.c_str();
}
