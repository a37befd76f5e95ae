// A scratch directory tree for tests that scan folders; removed on destruction.
#pragma once

#include <string>

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    void mkdir(const std::string& relative) const;  // with parents
    void touch(const std::string& relative) const;  // an empty file, parents created
    void symlink(const std::string& target, const std::string& relative) const;

private:
    std::string root_;
};
