/*
 * Writes named blocks and integers into a parameter text and reads them back. The order is both
 * counts, the block modes, each block's name followed by the block, the integer names, then the
 * integer values. Writing and sizing share one builder for that layout, while parse spells it out
 * again, so the two must change together. Parse reads in two passes, because blocks of the right
 * modes must exist before the text can fill them.
 */
#include "kernel/NamedValueStore.h"

#include "kernel/PixelBlock.h"
#include "kernel/ProcessNode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// Counts read from outside text beyond this are not believed.
constexpr int32_t kMaxItems = 4096;

// Names as the value set reads and writes them: pointer-bound strings it may allocate.
struct cNames {
    std::vector<char*> names;
    explicit cNames(size_t n) : names(n, nullptr) {}
    ~cNames() {
        // Runs on each way out of parse, so the name strings are freed even when reading throws.
        for (char* n : names) delete[] n;
    }
    cNames(const cNames&) = delete;
    cNames& operator=(const cNames&) = delete;
};
} // namespace

void cNamedValueStore::dispose() {
    for (auto& entry : blocks_) delete entry.second;
    blocks_.clear();
    ints_.clear();
}

void cNamedValueStore::setBlock(const std::string& name, cPixelBlock* block) {
    // A new name starts as a null slot, which delete accepts. Setting the block that is already
    // there must not delete it.
    cPixelBlock*& slot = blocks_[name];
    if (slot != block) delete slot;
    slot = block;
}

void cNamedValueStore::setInt(const std::string& name, int32_t value) {
    ints_[name] = value;
}

cPixelBlock* cNamedValueStore::block(const std::string& name) const {
    // Looking up with find does not add an empty entry for an unknown name, as operator[] would.
    auto it = blocks_.find(name);
    return it == blocks_.end() ? nullptr : it->second;
}

// Builds the store's value set from the maps' current content and hands it to `use`.
template <class Use> auto cNamedValueStore::withValueSet(Use use) {
    // The value set is handed the addresses of these locals, which is why it is passed to a
    // callback and not returned.
    int32_t blockCount = int32_t(blocks_.size());
    int32_t intCount = int32_t(ints_.size());
    std::vector<int16_t> modes;
    std::vector<std::vector<char>> blockNames, intNames;
    std::vector<int32_t> values;
    for (auto& entry : blocks_) {
        modes.push_back(entry.second->mode);
        blockNames.emplace_back(entry.first.begin(), entry.first.end());
        // The terminating zero counts in the length given to the set: "ab" goes in as three bytes.
        blockNames.back().push_back('\0');
    }
    for (auto& entry : ints_) {
        intNames.emplace_back(entry.first.begin(), entry.first.end());
        intNames.back().push_back('\0');
        values.push_back(entry.second);
    }
    cValueSet set;
    set.addInt(&blockCount);
    set.addInt(&intCount);
    set.addBinary(modes.data(), modes.size() * sizeof(int16_t));
    // The map is unchanged since the first loop and iterates in the same order, so index i finds
    // the matching name.
    size_t i = 0;
    for (auto& entry : blocks_) {
        set.addString(blockNames[i].data(), blockNames[i].size());
        set.add(entry.second);
        ++i;
    }
    for (auto& name : intNames) set.addString(name.data(), name.size());
    // Left out when there are no integers; parse skips it on the same condition, or the two
    // layouts would differ.
    if (!values.empty()) set.addBinary(values.data(), values.size() * sizeof(int32_t));
    return use(set);
}

void cNamedValueStore::serialize(char* buffer, char*& position, int32_t& index) {
    withValueSet([&](cValueSet& set) {
        set.serialize(buffer, position, index);
        return 0;
    });
}

int32_t cNamedValueStore::textSize() {
    return withValueSet([](cValueSet& set) { return set.textSize(); });
}

void cNamedValueStore::parse(const char* text, const char*& position, int32_t& index) {
    clear();
    int32_t blockCount = 0, intCount = 0;
    void* modeBytes = nullptr;
    size_t modeLength = 0;
    {
        cValueSet header;
        header.addInt(&blockCount);
        header.addInt(&intCount);
        auto* modesValue = new cBinaryValue(true, nullptr, &modeBytes, 0);
        header.add(modesValue);
        // Copies, so that the second pass starts again from the caller's position.
        const char* p = position;
        int32_t i = index;
        header.parse(text, p, i);
        // The length is asked for while the set holding the value still exists.
        if (modeBytes) modeLength = modesValue->size();
    }
    // Also bounds the block count below: 6 bytes of modes allow 3 blocks, whatever count the text
    // gives.
    std::unique_ptr<unsigned char[]> ownedModes(static_cast<unsigned char*>(modeBytes));
    // Counts are believed only as far as the text backs them.
    blockCount = std::clamp(blockCount, 0, std::min<int32_t>(kMaxItems, int32_t(modeLength / 2)));
    intCount = std::clamp(intCount, 0, kMaxItems);
    std::vector<int16_t> modes(size_t(blockCount), 0);
    if (blockCount) std::memcpy(modes.data(), ownedModes.get(), modes.size() * sizeof(int16_t));

    // Holds the blocks until they have names. If a mode yields no block, the early return frees
    // those made so far, leaving the store empty and the caller's position unmoved.
    std::vector<std::unique_ptr<cPixelBlock>> made;
    for (int16_t m : modes) {
        made.emplace_back(createPixelBlock(m));
        if (!made.back()) return;
    }
    cNames blockNames{made.size()}, intNames{size_t(intCount)};
    std::vector<int32_t> values(size_t(intCount), 0);
    // The second pass reads the counts again just to get past them; the clamped ones keep sizing
    // the lists.
    int32_t readBlocks = 0, readInts = 0;
    {
        cValueSet set;
        set.addInt(&readBlocks);
        set.addInt(&readInts);
        set.addBinary(modes.data(), modes.size() * sizeof(int16_t));
        for (size_t i = 0; i < made.size(); ++i) {
            set.addStringPtr(&blockNames.names[i], 0);
            set.add(made[i].get());
        }
        for (char*& name : intNames.names) set.addStringPtr(&name, 0);
        if (intCount) set.addBinary(values.data(), values.size() * sizeof(int32_t));
        set.parse(text, position, index);
    }
    // A missing name becomes the empty string. When a name occurs twice, setBlock deletes the
    // earlier block and the last one stays.
    for (size_t i = 0; i < made.size(); ++i)
        setBlock(blockNames.names[i] ? blockNames.names[i] : "", made[i].release());
    for (size_t i = 0; i < values.size(); ++i)
        setInt(intNames.names[i] ? intNames.names[i] : "", values[i]);
}

void cSmallVersionComponent::registerParameters(cProcessNode* node) {
    node->addValue(store_);
}

void cSmallVersionComponent::process(cPixelBlock* source, cPixelBlock*) {
    // Empties the whole store, integers included, so only the copy from the latest run remains.
    store_->clear();
    cPixelBlock* copy = source->clone();
    copy->lockMemory();
    store_->setBlock("SmallVersion", copy);
}
