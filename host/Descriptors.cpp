/*
 * Keeps keyed values as packed bytes inside host handles and gives plug-ins token-based routines
 * to walk and build them. Opening for reading copies the entries into a state that getKey steps
 * through, and getText then fetches the value of the key last stepped to. Writing gathers entries
 * in a state that closeWrite packs into one new handle. A token is the address of its state, held
 * in a static map until it is closed, so each routine looks the token up first and never follows
 * an unknown one.
 */
#include "host/Descriptors.h"

#include "host/HostMemory.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace host {

namespace {

using hostapi::HostHandle;

struct Entry {
    uint32_t key;
    uint32_t type;
    std::string bytes;
};

// Layout inside the handle: per entry key, type and length (32-bit, native order), then bytes.
std::vector<Entry> parse(HostHandle descriptor) {
    std::vector<Entry> entries;
    HostMemory& memory = HostMemory::shared();
    const uint8_t* data = memory.handleData(descriptor);
    int32_t size = memory.handleSize(descriptor);
    std::size_t at = 0;
    // An unknown handle gives null data and size -1; the sign is tested before the cast, which
    // would turn -1 into a huge length.
    while (data && size >= 0 && at + 12 <= std::size_t(size)) {
        uint32_t head[3];
        // Entries follow each other without padding, so a head may start at any address and is
        // copied out instead of read in place.
        std::memcpy(head, data + at, 12);
        at += 12;
        // Compared with the bytes left, so nothing can overflow: with size 20 and at 12, a length
        // of 9 ends the walk. Entries before the cut one are kept.
        if (head[2] > std::size_t(size) - at) break;
        entries.push_back(
            {head[0], head[1], std::string(reinterpret_cast<const char*>(data + at), head[2])});
        at += head[2];
    }
    return entries;
}

HostHandle build(const std::vector<Entry>& entries) {
    std::size_t total = 0;
    for (const Entry& e : entries) total += 12 + e.bytes.size();
    // Handle sizes are int32_t, so a larger total would not survive the cast below.
    if (total > 0x7fffffff) return nullptr;
    HostMemory& memory = HostMemory::shared();
    HostHandle handle = memory.newHandle(static_cast<int32_t>(total));
    uint8_t* out = memory.handleData(handle);
    // Null here means the allocation failed. An empty list still gets a handle, since a block of
    // size 0 has a data pointer too.
    if (!out) return nullptr;
    for (const Entry& e : entries) {
        uint32_t head[3] = {e.key, e.type, static_cast<uint32_t>(e.bytes.size())};
        std::memcpy(out, head, 12);
        std::memcpy(out + 12, e.bytes.data(), e.bytes.size());
        out += 12 + e.bytes.size();
    }
    return handle;
}

// A copy of the entries, so the descriptor's handle may change or go while the token is open.
struct ReadState {
    std::vector<Entry> entries;
    std::size_t next = 0; // entries[next - 1] is the current key
};

struct WriteState {
    std::vector<Entry> entries;
};

std::unordered_map<const void*, std::unique_ptr<ReadState>>& readTokens() {
    static std::unordered_map<const void*, std::unique_ptr<ReadState>> tokens;
    return tokens;
}

std::unordered_map<const void*, std::unique_ptr<WriteState>>& writeTokens() {
    static std::unordered_map<const void*, std::unique_ptr<WriteState>> tokens;
    return tokens;
}

template <class Map> auto* lookup(Map& map, const void* token) {
    auto found = map.find(token);
    return found == map.end() ? nullptr : found->second.get();
}

// The unnamed second argument has no effect: the token walks every entry that parse found.
hostapi::ReadToken openRead(HostHandle descriptor, const uint32_t*) {
    if (!HostMemory::shared().isHandle(descriptor)) return nullptr;
    auto state = std::make_unique<ReadState>();
    state->entries = parse(descriptor);
    // Taken before the move below empties state; the ReadState itself stays at this address.
    auto* token = reinterpret_cast<hostapi::ReadToken>(state.get());
    readTokens().emplace(token, std::move(state));
    return token;
}

int16_t closeRead(hostapi::ReadToken token) {
    // erase answers how many it removed, so closing a token twice gives an error and does no harm.
    return readTokens().erase(token) ? hostapi::kNoError : hostapi::kParameterError;
}

// Steps to the next entry even when the out pointers are null. At the end next stays put, so
// getText still answers for the last key.
uint8_t getKey(hostapi::ReadToken token, uint32_t* key, uint32_t* type, int32_t* flags) {
    ReadState* state = lookup(readTokens(), token);
    if (!state || state->next >= state->entries.size()) return 0;
    const Entry& e = state->entries[state->next++];
    if (key) *key = e.key;
    if (type) *type = e.type;
    if (flags) *flags = 0;
    return 1;
}

int16_t getText(hostapi::ReadToken token, HostHandle* text) {
    if (!text) return hostapi::kParameterError;
    *text = nullptr;
    ReadState* state = lookup(readTokens(), token);
    // With next at 0 there has been no successful getKey and so no current key.
    if (!state || state->next == 0) return hostapi::kParameterError;
    const Entry& e = state->entries[state->next - 1];
    if (e.type != hostapi::kTypeText || e.bytes.size() > 0x7fffffff)
        return hostapi::kParameterError;
    HostMemory& memory = HostMemory::shared();
    HostHandle handle = memory.newHandle(static_cast<int32_t>(e.bytes.size()));
    if (!handle) return hostapi::kOutOfMemory;
    std::memcpy(memory.handleData(handle), e.bytes.data(), e.bytes.size());
    memory.markTransient(handle);
    *text = handle;
    return hostapi::kNoError;
}

hostapi::WriteToken openWrite() {
    auto state = std::make_unique<WriteState>();
    auto* token = reinterpret_cast<hostapi::WriteToken>(state.get());
    writeTokens().emplace(token, std::move(state));
    return token;
}

// The token ends here even when build fails, so a failed close cannot be tried again.
int16_t closeWrite(hostapi::WriteToken token, HostHandle* descriptor) {
    WriteState* state = lookup(writeTokens(), token);
    if (!state) return hostapi::kParameterError;
    HostHandle made = build(state->entries);
    writeTokens().erase(token);
    if (descriptor)
        *descriptor = made;
    else
        HostMemory::shared().disposeHandle(made);
    return made ? hostapi::kNoError : hostapi::kOutOfMemory;
}

// On success the text's handle is used up: its bytes are copied, then it is disposed of. On an
// error it stays the caller's. A repeated key adds a second entry, and findText answers with the
// first.
int16_t putText(hostapi::WriteToken token, uint32_t key, HostHandle text) {
    WriteState* state = lookup(writeTokens(), token);
    HostMemory& memory = HostMemory::shared();
    // Only a handle of this host can be read and taken over.
    if (!state || !memory.isHandle(text)) return hostapi::kParameterError;
    const char* bytes = reinterpret_cast<const char*>(memory.handleData(text));
    state->entries.push_back(
        {key, hostapi::kTypeText, std::string(bytes, memory.handleSize(text))});
    memory.disposeHandle(text);
    return hostapi::kNoError;
}

} // namespace

hostapi::ReadDescriptorProcs* Descriptors::readProcs() {
    static hostapi::ReadDescriptorProcs procs = {hostapi::kReadDescriptorProcsVersion,
                                                 hostapi::kReadDescriptorProcsCount,
                                                 openRead,
                                                 closeRead,
                                                 getKey,
                                                 getText};
    return &procs;
}

hostapi::WriteDescriptorProcs* Descriptors::writeProcs() {
    static hostapi::WriteDescriptorProcs procs = {hostapi::kWriteDescriptorProcsVersion,
                                                  hostapi::kWriteDescriptorProcsCount, openWrite,
                                                  closeWrite, putText};
    return &procs;
}

HostHandle Descriptors::makeText(uint32_t key, const std::string& text) {
    // The NUL counts in the entry's length: "ab" makes 12 + 3 = 15 bytes.
    return build({{key, hostapi::kTypeText, text + '\0'}});
}

bool Descriptors::findText(HostHandle descriptor, uint32_t key, std::string& text) {
    if (!HostMemory::shared().isHandle(descriptor)) return false;
    for (const Entry& e : parse(descriptor))
        if (e.key == key && e.type == hostapi::kTypeText) {
            // Without a NUL, find gives npos and substr keeps the whole value, so texts a plug-in
            // stored unterminated are read too.
            text = e.bytes.substr(0, e.bytes.find('\0'));
            return true;
        }
    return false;
}

std::size_t Descriptors::openTokens() {
    return readTokens().size() + writeTokens().size();
}

} // namespace host
