// The files a run of the program uses, each with what it is in words ("the input image"). The
// host hands a plug-in those that only the host knows (the images it reads and writes, the
// dialog script ...), and a plug-in knows those it keeps for itself (its module, its state file,
// the settings store), so that nothing the one or the other writes lands on one of them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

struct RunFile {
    std::string path;
    std::string what;
    // The file on disk when the list was made, where one stood: a hard link of it is still
    // known as it once a new file has been put under its name.
    bool noted = false;
    dev_t device = 0;
    ino_t inode = 0;
};

// The files the host named for this run; none until it names them.
void setRunFiles(std::vector<RunFile> files);
const std::vector<RunFile>& runFiles();

// The first of the files that `path` comes to (sameFile, or the file noted for it); null when
// none.
const RunFile* findRunFile(const std::string& path, const std::vector<RunFile>& files);

// The files a plug-in keeps for itself, each noted as it stands now: its module, its state file
// and that file's lock (none for an empty path), the settings store's files and their locks.
std::vector<RunFile> keptFiles(const std::string& modulePath, const std::string& stateFile);

// What a plug-in's code registers, when its module is loaded, to answer a host that asks before
// any call: the files the plug-in keeps (keptFiles), and whether a parameter text (the blob
// after its 4-byte ID) names only parameters the plug-in has (false with the first other word
// in `word`).
struct PluginAnswers {
    std::vector<RunFile> (*keptFiles)() = nullptr;
    bool (*checkParameters)(const std::string& text, std::string& word) = nullptr;
};
void setPluginAnswers(const PluginAnswers& answers);
const PluginAnswers& pluginAnswers();

} // namespace platform
