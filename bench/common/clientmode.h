// The client's two modes in benchmarks: checking, as every test runs it, bounding each
// pointer into the caller's memory with a question to the platform; and trusting
// (TrustCallerMemory=1), reading such pointers as given, as a client that does not bound
// them does. Only the trusting figures say what the code under benchmark costs.
#ifndef BENCH_COMMON_CLIENTMODE_H
#define BENCH_COMMON_CLIENTMODE_H

#include "tests/support/client.h"

namespace bench {

enum class ClientMode { kChecking, kTrusting };

// Writes the trusting settings beside the client's own; prints why on failure.
bool WriteTrustingSettings(const support::TestClient& client);

// Points this process, and the programs it starts, at the settings of that mode; they
// are read when the client's run time next starts.
void UseClientMode(const support::TestClient& client, ClientMode mode);

// "trusting client" or "checking client", as the figures are named.
const char* ModeName(ClientMode mode);

}  // namespace bench

#endif
