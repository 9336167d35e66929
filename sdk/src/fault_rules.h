// Scripted failures and delays: which calls exist, and which rule a call
// meets.
#ifndef TVLO_SDK_FAULT_RULES_H
#define TVLO_SDK_FAULT_RULES_H

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine_setup.h"

namespace tvlo {

// True for the name of a function of tvlo_sdk.h.
bool IsLibraryCall(const std::string& name);
// True when the function returns a tvlo_err_t, so a <Fail> can change it.
bool ReturnsErrorCode(const std::string& name);

struct FaultAction {
    enum Kind { None, Fail, Throw } kind = None;
    tvlo_err_t code = TVLO_ERR_NONE;
};

// The action of the first rule for `call` that still has uses left; uses one.
FaultAction TakeFault(std::vector<FaultRule>& rules, const char* call);

// The seconds of the first delay rule for `call` that still has uses left;
// uses one. Empty when no rule applies.
std::optional<double> TakeDelay(std::vector<DelayRule>& rules, const char* call);
// Sleeps for a delay that TakeDelay gave; returns at once for none.
void SleepFor(std::optional<double> seconds);

// What a <Throw> rule makes a call throw.
class InjectedException : public std::runtime_error {
public:
    explicit InjectedException(const char* call);
};

} // namespace tvlo

#endif
