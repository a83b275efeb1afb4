// The files a run of the program uses, each with what it is in words ("the input image"). The
// host hands a plug-in those that only the host knows (the images it reads and writes, the
// dialog script ...), and a plug-in knows those it keeps for itself (its module, its state file,
// the settings store), so that nothing the one or the other writes lands on one of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// A file held open without reading it, so that its inode is no other file's while it is held.
struct HeldFile;

struct RunFile {
    std::string path;
    std::string what;
    // The file on disk when the list was made, where one stood, held while any copy of the
    // list lives: a hard link of it is still known as it once a new file has been put under its
    // name, and a file made later never passes for it.
    std::shared_ptr<const HeldFile> noted = nullptr;
};

// The files the host named for this run; none until it names them.
void setRunFiles(std::vector<RunFile> files);
const std::vector<RunFile>& runFiles();

// The first of the files that `path` comes to (sameFile, or the file noted for it); null when
// none.
const RunFile* findRunFile(const std::string& path, const std::vector<RunFile>& files);

// The files a plug-in keeps for itself, each noted (held) as it stands now: its module, its state
// file with that file's lock and the copy it keeps of it when damaged (none for an empty path),
// the settings store's files with their locks and damaged copies.
std::vector<RunFile> keptFiles(const std::string& modulePath, const std::string& stateFile);

// What a plug-in's code registers, when its module is loaded, to answer a host that asks before
// any call: the files the plug-in keeps (keptFiles), and whether the plug-in reads all of a
// parameter text (the blob after its 4-byte ID), false with why not, in a phrase that names what
// it would pass over, in `why`.
struct PluginAnswers {
    std::vector<RunFile> (*keptFiles)() = nullptr;
    bool (*checkParameters)(const std::string& text, std::string& why) = nullptr;
};
void setPluginAnswers(const PluginAnswers& answers);
const PluginAnswers& pluginAnswers();

} // namespace platform
