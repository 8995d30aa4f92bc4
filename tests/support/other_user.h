// Permission checks run as an ordinary user even when the tests run as root,
// who may read and write every file: while an OtherUser lives, the process's
// effective user and group are those of "nobody". Files made before it are
// then someone else's. Without root nothing changes: the tests' own user is
// already bound by permissions. Every thread's identity changes with it, so
// only single-threaded tests may use it.
#pragma once

#include <sys/types.h>
#include <unistd.h>

namespace radexo::testing {

class OtherUser {
public:
    static constexpr uid_t kNobody = 65534;

    OtherUser() {
        if (geteuid() != 0)
            return;
        if (setegid(kNobody) != 0)
            return;
        if (seteuid(kNobody) != 0) {
            (void)!setegid(0);
            return;
        }
        switched_ = true;
    }
    ~OtherUser() {
        if (switched_) {
            (void)!seteuid(0);
            (void)!setegid(0);
        }
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    // Whether permissions now bind the process: it switched, or it was never root.
    bool bound() const { return switched_ || geteuid() != 0; }
    // Whether the files made before it belong to someone else.
    bool switched() const { return switched_; }

private:
    bool switched_ = false;
};

}  // namespace radexo::testing
