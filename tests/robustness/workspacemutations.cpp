// The mutated workspace objects of the workspace campaigns: six base objects
// (versions 7, 8 and 9, small and large) whose header, page and database fields are
// flipped, overwritten, cut and extended, case by case from the seed.
#include <string>
#include <vector>

#include "campaigns.h"
#include "fixtures.h"
#include "mutator.h"
#include "tambylib/format/tambyformat.h"

namespace robust {

namespace {

namespace tf = tambyfmt;

// Builds the starting objects for the workspace mutations and applies the mutations of one case.
// WorkspaceFields lists where each number and text of an encoded workspace lies, with true marking
// the texts, and Bases keeps that list beside the object it describes. MutatedWorkspace picks a
// base by case number, changes a copy and names the case. The offsets fit only the model they were
// computed from, because the entries start after that model's page records and version 7 entries
// have their own size and layout.
std::vector<Field> WorkspaceFields(const tambywriter::Workspace& workspace)
{
    std::vector<Field> fields = {{tf::kWsVersion, 2, false, "version"},
                                 {tf::kWsSignature, 2, false, "signature"},
                                 {tf::kWsDatabaseCount, 2, false, "database count"},
                                 {tf::kWsPageCount, 2, false, "page count"}};
    for (size_t i = 0; i < workspace.pages.size(); ++i) {
        size_t at = tf::kWsPagesAt + tf::kWsPageSize * i;
        fields.push_back({at + tf::kWsPageNamed, 2, false, "page named"});
        fields.push_back({at + tf::kWsPageName, tf::kWsPageNameSize, true, "page name"});
    }
    bool v7 = workspace.version == 7;
    size_t size = v7 ? tf::kWs7EntrySize : tf::kWsEntrySize;
    size_t first = tf::kWsPagesAt + tf::kWsPageSize * workspace.pages.size();
    for (size_t k = 0; k < workspace.databases.size(); ++k) {
        size_t at = first + size * k;
        fields.push_back({at + tf::kWsEntryPage, 1, false, "page index"});
        if (v7) {
            fields.push_back({at + tf::kWs7File, tf::kWs7FileSize, true, "file"});
            fields.push_back({at + tf::kWs7Title, tf::kWs7TitleSize, true, "title"});
            fields.push_back({at + tf::kWs7Server, tf::kWs7ServerSize, true, "server"});
        } else {
            fields.push_back({at + tf::kWsEntryPath, tf::kWsEntryPathSize, true, "network path"});
            fields.push_back({at + tf::kWsEntryTitle, tf::kWsEntryTitleSize, true, "title"});
        }
    }
    return fields;
}

// The three parts belong together: object is the encoding of model, and fields holds offsets into
// object. Changing the model means making the other two again.
struct Base {
    tambywriter::Workspace model;
    std::string object;
    std::vector<Field> fields;
};

// Built once, on the first call, and then shared by all cases, so callers may keep references into
// it but must work on copies.
const std::vector<Base>& Bases()
{
    static const std::vector<Base> bases = [] {
        std::vector<Base> made;
        // The order fixes which case gets which base: 7 small, 7 large, 8 small, 8 large, 9 small,
        // 9 large. Case 8 takes 8 % 6 = 2, the small version 8 object. A new version here shifts
        // the bases of existing case numbers.
        for (int version : {7, 8, 9}) {
            for (bool large : {false, true}) {
                Base base;
                base.model = WorkspaceFixture(version, large);
                base.object = tambywriter::EncodeWorkspaceObject(base.model);
                base.fields = WorkspaceFields(base.model);
                made.push_back(base);
            }
        }
        return made;
    }();
    return bases;
}

}  // namespace

// The name gives the version of the base, which can differ from the version field in the returned
// object once that field has been mutated. name must not be null.
std::string MutatedWorkspace(const Campaign& run, uint32_t i, std::string* name)
{
    // Seed and case number are all the mutator is given, so no state is carried over from the case
    // before.
    Mutator m(run.seed, i);
    const Base& base = Bases()[i % Bases().size()];
    std::string object = base.object;
    std::string applied = m.Several(&object, 0, object.size(), base.fields);
    *name = "workspace v" + std::to_string(base.model.version) + (base.model.pages.size() > 20 ? " large" : "") +
            " seed " + std::to_string(run.seed) + " case " + std::to_string(i) + ": " + applied;
    return object;
}

}  // namespace robust
