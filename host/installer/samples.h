// install-client --samples: the sample workspace of the package's samples/manifest.txt,
// its servers listed and its files built into the client with tambymkdb.
#ifndef HOST_SAMPLES_H
#define HOST_SAMPLES_H

#include <string>
#include <vector>

namespace host {

struct SampleFile {
    std::wstring json;    // full path
    std::wstring target;  // relative to the client folder
};

struct Samples {
    std::wstring folder;  // where manifest.txt was found
    std::vector<std::wstring> servers;
    std::vector<SampleFile> files;
};

// The samples folder beside the programs (above bin\ or bin\sample\) and its manifest.
bool ReadSamples(Samples* samples, std::wstring* error);

// Every file built into client; report gets a line for each.
bool BuildSamples(const Samples& samples, const std::wstring& client, std::wstring* report, std::wstring* error);

}  // namespace host

#endif
