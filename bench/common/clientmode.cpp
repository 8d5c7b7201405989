// The trusting settings: a copy of the client's tamby.ini with one more line.
#include "clientmode.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/support/scratch.h"

namespace bench {

namespace {

std::string TrustingIni(const support::TestClient& client)
{
    return client.dir + "\\tamby-trusting.ini";
}

}  // namespace

bool WriteTrustingSettings(const support::TestClient& client)
{
    // The client's file ends inside its [Tamby] section.
    std::string settings = support::ReadBytes(client.ini);
    if (settings.empty() || !support::WriteBytes(TrustingIni(client), settings + "TrustCallerMemory=1\r\n")) {
        printf("cannot write the trusting client's settings\n");
        return false;
    }
    return true;
}

void UseClientMode(const support::TestClient& client, ClientMode mode)
{
    std::string ini = mode == ClientMode::kTrusting ? TrustingIni(client) : client.ini;
    SetEnvironmentVariableA("TAMBY_INI", ini.c_str());
}

const char* ModeName(ClientMode mode)
{
    return mode == ClientMode::kTrusting ? "trusting client" : "checking client";
}

}  // namespace bench
