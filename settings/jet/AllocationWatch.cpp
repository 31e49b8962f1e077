#include "AllocationWatch.h"

#include "AddressSanitizer.h"
#include "JetStream.h"

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <unistd.h>

#ifndef AMB_ADDRESS_SANITIZER

namespace {

volatile sig_atomic_t refused = 0;

// `block` as the C library gave it; a block asked for and not given is noted.
void *noted(void *block, bool asked)
{
    if (!block && asked)
        refused = 1;
    return block;
}

// A death after a refusal is the memory limit's; any other dies as it would
// have: the default action, once the handler returns (the fault met again,
// or the signal raised here let through).
void onFatalSignal(int signal)
{
    if (refused)
        ::_exit(int(amb::settings::jetstream::ReaderExit::OutOfMemory));
    ::raise(signal);
}

} // namespace

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);

void *malloc(size_t size) noexcept
{
    return noted(__libc_malloc(size), true);
}

void *calloc(size_t count, size_t size) noexcept
{
    return noted(__libc_calloc(count, size), count != 0 && size != 0);
}

// realloc(block, 0) frees the block and gives nothing back, as asked.
void *realloc(void *block, size_t size) noexcept
{
    return noted(__libc_realloc(block, size), size != 0);
}
}

namespace amb::settings::allocationwatch {

void install()
{
    // A stack of its own for the handler: a stack that cannot grow any
    // more is one of the ways to die without memory.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace amb::settings::allocationwatch

#else

namespace amb::settings::allocationwatch {

void install()
{
}

} // namespace amb::settings::allocationwatch

#endif
