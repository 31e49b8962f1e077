/*
 * Keeps one process-wide hook, set by setCheckpointHook, that checkpoint calls with each stage
 * name; while no hook is set, checkpoints do nothing.
 */
#include "ArchiveFiles.h"

namespace amb::maint {

namespace {

std::function<void(const QString &)> &checkpointHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

} // namespace

void checkpoint(const char *stage)
{
    if (const auto &hook = checkpointHook())
        hook(QString::fromLatin1(stage));
}

void setCheckpointHook(std::function<void(const QString &)> hook)
{
    // Passing an empty function removes the hook.
    checkpointHook() = std::move(hook);
}

} // namespace amb::maint
