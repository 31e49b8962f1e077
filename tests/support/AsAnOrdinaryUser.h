#pragma once

// Files' permissions as an ordinary user meets them, for tests that run as
// the superuser too: while an AsAnOrdinaryUser lives, the calling thread
// lacks the superuser's power to read, write and search whatever the
// permissions say (it keeps it, and gets it back at the end). A file that
// no one may read is then refused to the test as to any user.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testfiles {

class AsAnOrdinaryUser
{
public:
    AsAnOrdinaryUser()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }

    ~AsAnOrdinaryUser()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }

    AsAnOrdinaryUser(const AsAnOrdinaryUser &) = delete;
    AsAnOrdinaryUser &operator=(const AsAnOrdinaryUser &) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

} // namespace testfiles
