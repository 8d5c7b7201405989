// Registry keys of the test prefix: set, read and delete whole trees.
#ifndef TESTS_SUPPORT_REGISTRY_H
#define TESTS_SUPPORT_REGISTRY_H

#include <windows.h>

#include <string>

namespace support {

bool SetRegistryText(HKEY root, const std::string& key, const char* name, const std::string& value);
bool CreateRegistryKey(HKEY root, const std::string& key);
// Deletes key and all its subkeys; true when it is gone afterwards.
bool DeleteRegistryTree(HKEY root, const std::string& key);
bool RegistryKeyExists(HKEY root, const std::string& key);

}  // namespace support

#endif
