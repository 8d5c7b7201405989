// A client installation for benchmarks that run Corvane or sheethost, which find the
// client through the registry: registered above any version a test or the demo uses,
// so that it is the one picked, and removed again with its registration.
#ifndef BENCH_COMMON_BENCHCLIENT_H
#define BENCH_COMMON_BENCHCLIENT_H

#include "tests/support/client.h"

namespace bench {

class RegisteredClient {
public:
    RegisteredClient() = default;
    ~RegisteredClient();
    RegisteredClient(const RegisteredClient&) = delete;
    RegisteredClient& operator=(const RegisteredClient&) = delete;

    // Creates, registers and uses (this process reads its tamby.ini) a client in a new
    // scratch folder named after tag; prints why on failure.
    bool Install(const char* tag);

    support::TestClient client;

private:
    bool created = false;
    bool registered = false;
    bool hadClients = false;  // other clients were registered before: only ours goes
};

}  // namespace bench

#endif
