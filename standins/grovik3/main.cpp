// grovik3: the block mesh generator. Reads mesh3.txt from the current folder and writes the mesh of
// its blocks to the file its first line names. Exit codes: 0 done, 1 missing or inconsistent control
// file, 2 a block folds over (an element turned inside out), 3 more than 99999 nodes or elements,
// 4 the mesh file could not be written. Nothing is written unless the run succeeds.
#include <cstdio>

#include "block_mesher.hpp"
#include "sysio/process.hpp"

int main() {
  // Under a file-size limit a write fails and is reported (exit 4, no temporary file left) instead of
  // ending the run by a signal.
  sysio::ignore_file_size_signal();
  namespace bmc = formats::block_mesh_control;
  bmc::BlockMeshControl control;
  formats::Outcome read = bmc::read("mesh3.txt", control);
  if (!read) {
    std::fprintf(stderr, "grovik3: mesh3.txt: %s (line %lld)\n",
                 read.status == formats::Status::missing ? "not found" : read.detail.c_str(), (long long)read.line);
    return grovik3::exit_bad_input;
  }
  std::vector<grovik3::Block> blocks;
  std::string why;
  if (int rc = grovik3::collect_blocks(control, blocks, why); rc != grovik3::exit_ok) {
    std::fprintf(stderr, "grovik3: mesh3.txt: %s\n", why.c_str());
    return rc;
  }
  formats::generated_mesh::GeneratedMesh mesh;
  if (int rc = grovik3::mesh_blocks(blocks, mesh, why); rc != grovik3::exit_ok) {
    std::fprintf(stderr, "grovik3: %s\n", why.c_str());
    return rc;
  }
  mesh.title = control.mesh_path;
  formats::Outcome written = formats::generated_mesh::write(control.mesh_path, mesh);
  if (!written) {
    std::fprintf(stderr, "grovik3: %s: %s\n", control.mesh_path.c_str(), written.detail.c_str());
    return grovik3::exit_write_error;
  }
  return grovik3::exit_ok;
}
