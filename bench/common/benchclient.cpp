// The benchmarks' registered client.
#include "benchclient.h"

#include <cstdio>
#include <string>

#include "tests/support/registry.h"
#include "tests/support/scratch.h"

namespace bench {

namespace {

// Install creates the client, registers it and switches this process to it, noting each step done
// so that the destructor undoes just those.
const char kBenchVersion[] = "99.0";

std::string BenchKey()
{
    return std::string(support::kTambyKey) + "\\" + kBenchVersion;
}

}  // namespace

bool RegisteredClient::Install(const char* tag)
{
    if (!support::CreateClient(&client, tag)) {
        printf("cannot create a client folder\n");
        return false;
    }
    created = true;
    // Must be asked before RegisterClient, which would create the key itself.
    hadClients = support::RegistryKeyExists(HKEY_LOCAL_MACHINE, support::kTambyKey);
    if (!support::RegisterClient(client, kBenchVersion)) {
        printf("cannot register the client\n");
        return false;
    }
    registered = true;
    support::UseClientSettings(client);
    return true;
}

RegisteredClient::~RegisteredClient()
{
    // With other clients present only this version's key goes; otherwise the whole key is removed.
    if (registered)
        support::DeleteRegistryTree(HKEY_LOCAL_MACHINE, hadClients ? BenchKey() : support::kTambyKey);
    // The client folder lies in a scratch folder of its own.
    if (created)
        support::RemoveTree(client.dir.substr(0, client.dir.find_last_of('\\')));
}

}  // namespace bench
