// A file descriptor with one owner: moved, never copied, and closed once, by that owner.
#pragma once

#include <unistd.h>

namespace standin {

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) { }
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) { }
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        close();
        fd_ = fd;
    }
    // Closes it now: the system's answer (0, or -1 with errno), which a writer must hear.
    int close()
    {
        const int fd = release();
        return fd < 0 ? 0 : ::close(fd);
    }

private:
    int fd_ = -1;
};

}  // namespace standin
