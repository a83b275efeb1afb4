// The files a run of the program uses, each with what it is in words ("the input image"). The
// host hands a plug-in those that only the host knows (the images it reads and writes, the
// dialog script ...), so that nothing the plug-in writes lands on one of them.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct RunFile {
    std::string path;
    std::string what;
};

// The files the host named for this run; none until it names them.
void setRunFiles(std::vector<RunFile> files);
const std::vector<RunFile>& runFiles();

// The first of the files that `path` comes to (sameFile); null when none.
const RunFile* findRunFile(const std::string& path, const std::vector<RunFile>& files);

} // namespace platform
