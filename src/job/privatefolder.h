// A job's private folder beside a state's files: symbolic links to the
// state's coarse files, where regrid2x writes the fine files (and the check
// its copy) before they are put in place beside the state, all together.
// It is removed with everything in it when it goes, or when an ending
// signal ends the job.
#pragma once

#include <string>
#include <vector>

#include "job/folderstates.h"
#include "output/outcome.h"

namespace regrid2x::job {

class PrivateFolder {
 public:
  // Made in folder for the state s, with the links to its coarse files;
  // made() says why when it could not be.
  PrivateFolder(const std::string& folder, const FolderState& s, bool netcdf);
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const Outcome& made() const { return made_; }
  // The folder's path, for the tools to run in.
  const std::string& path() const { return path_; }
  // text with this folder's name taken out of every path in it, so that a
  // tool's words name the state's own folder ("/data/run7/u123").
  std::string as_the_states(std::string text) const;
  // The fine files (and the copy, when it was asked for and made) put in
  // place beside the state, together; the old ones are left here, to go
  // with the folder.
  Outcome put_in_place();

 private:
  // The private folders of this state that a job killed outright left
  // behind, with the names such a folder holds; a folder that holds other
  // names stays.
  void remove_left_behind(const std::string& id) const;
  // The names such a folder holds (the links, the fine files, the copy),
  // removed from the folder open at dir.
  void remove_names(int dir) const;

  std::string folder_, name_, path_;
  std::vector<std::string> coarse_, fine_;
  int folder_fd_ = -1, fd_ = -1;
  std::vector<int> slots_;
  Outcome made_;
};

}  // namespace regrid2x::job
