/*
 * Reads through readModelFile and moves its bytes and reason into the study's own result type.
 */
#include "study/file_bytes.h"

#include "check/model_file.h"

namespace voran {

FileBytes readFileBytes(const std::string& path) {
  ModelFile model = readModelFile(path);
  FileBytes file;
  file.read = model.read;
  file.bytes = std::move(model.bytes);
  file.reason = std::move(model.reason);
  return file;
}

}  // namespace voran
