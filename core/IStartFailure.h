#pragma once
#include <string>

// A component that can say why its Init failed: what failed, where, and the system's reason.
class IStartFailure {
public:
    virtual std::string StartFailure() const = 0;
protected:
    ~IStartFailure() = default;
};
