// Pixel blocks and integers kept under names, travelling inside a parameter text.
#pragma once

#include "foundation/ValueSet.h"
#include "kernel/FilterComponent.h"

#include <map>
#include <string>

class cNamedValueStore : public cValue {
public:
    cNamedValueStore() = default;
    ~cNamedValueStore() override { dispose(); }
    cNamedValueStore(const cNamedValueStore&) = delete;
    cNamedValueStore& operator=(const cNamedValueStore&) = delete;

    // Deletes every block and empties both maps; the store itself stays.
    void dispose() override;
    bool changed() override { return false; }
    void commit() override {}
    void parse(const char* text, const char*& position, int32_t& index) override;
    void serialize(char* buffer, char*& position, int32_t& index) override;
    int32_t textSize() override;

    void clear() { dispose(); }
    // The store takes the block; a block already under the name is deleted.
    void setBlock(const std::string& name, cPixelBlock* block);
    void setInt(const std::string& name, int32_t value);
    cPixelBlock* block(const std::string& name) const;
    const std::map<std::string, cPixelBlock*>& blocks() const { return blocks_; }
    const std::map<std::string, int32_t>& ints() const { return ints_; }

private:
    template <class Use> auto withValueSet(Use use);

    std::map<std::string, cPixelBlock*> blocks_; // ordered byte-wise
    std::map<std::string, int32_t> ints_;
};

// Passes its image through unchanged and keeps a copy of it under "SmallVersion".
class cSmallVersionComponent : public cProcessorComponent {
public:
    explicit cSmallVersionComponent(cNamedValueStore* store) : store_(store) {}

    void registerParameters(cProcessNode* node) override;
    void border(int out[2]) override { out[0] = out[1] = 0; }
    void notify() override {}
    void process(cPixelBlock* source, cPixelBlock* destination) override;

private:
    cNamedValueStore* store_;
};
