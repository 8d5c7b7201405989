// What the walks share. The setting is read when the run time starts, and the library
// counts calls and allocations from its last counter reset, which comes right before
// each run.
#include "robustness/faultwalks.h"

#include "robustness/calltrace.h"

namespace robust {

const char kFailCall[] = "FailCall";
const char kFailAlloc[] = "FailAlloc";
const DWORD kMostFaults = 3000;

std::string FaultedCall(const char* setting, DWORD n)
{
    const std::vector<std::string>& calls = CallTrace::Calls();
    if (setting != kFailCall)
        return std::string();
    return calls.size() >= n ? " (" + calls[n - 1] + ")" : " (beyond the run)";
}

bool SetFault(const support::TestClient& client, const std::string& settings, const char* setting, DWORD n)
{
    return n < kMostFaults && support::WriteClientSettings(client, settings + setting + "=" + std::to_string(n) + "\r\n");
}

}  // namespace robust
