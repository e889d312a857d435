#!/usr/bin/env bash
# Set up, build and start KALVEN3D, or run all its tests, on Debian 12.
#   ./kalven.sh run    install what is missing, build, assemble build/program, start the program
#   ./kalven.sh test   install what is missing, build (the benchmarks too), run every test (GUI tests under Xvfb)
#   ./kalven.sh bench  build and run the benchmarks (Release)
#   ./kalven.sh fuzz [seconds]  build the fuzz targets with clang and libFuzzer, run each for the given
#                      time (60 s by default); new inputs go to build-fuzz/corpus, crashes to build-fuzz/crashes
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}

packages=(build-essential cmake ninja-build pkg-config git
          libgtest-dev libgmock-dev googletest libbenchmark-dev gfortran
          zlib1g-dev qt6-base-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
          xvfb xauth fonts-dejavu-core python3 python3-pil gmsh
          python3-meshio python3-numpy python3-pandas xterm xdotool)

# The benchmarks' comparisons with VTK, numpy and SciPy need Debian's packages for Python (bench only).
bench_packages=(python3-vtk9 python3-numpy python3-scipy python3-pandas)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)

build() {  # build <dir> <build type> [cmake options...] [--target <target>]
  local dir=$1 type=$2; shift 2
  local options=() target=()
  while [ $# -gt 0 ]; do
    if [ "$1" = --target ]; then target=(--target "$2"); shift 2; else options+=("$1"); shift; fi
  done
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${options[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs" "${target[@]}"
}

[ "$mode" = bench ] && packages+=("${bench_packages[@]}")
install_missing
case "$mode" in
  run)
    build build RelWithDebInfo -DKALVEN_BOUNDS_CHECK=OFF
    if [ ! -x build/program/KALVEN3D ]; then
      echo "KALVEN3D is not built yet: the build finished without the program."
      exit 1
    fi
    cd build/program && exec ./KALVEN3D
    ;;
  test)
    # The benchmarks are built beside the tests (not run), so that one which no longer builds shows here.
    build build-test RelWithDebInfo -DKALVEN_BOUNDS_CHECK=ON -DKALVEN_BENCH=ON
    cd build-test
    export LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
    xvfb-run -a -s "-screen 0 1600x1200x24" \
      ctest --output-on-failure -j "$jobs" --timeout 600
    ;;
  bench)
    build build-bench Release -DKALVEN_BOUNDS_CHECK=OFF -DKALVEN_BENCH=ON
    for b in build-bench/bench/bench_*; do [ -x "$b" ] && "$b"; done
    # Node merging beside vtkStaticCleanPolyData on the same points, one core (Debian's python).
    /usr/bin/python3 bench/vtk_anchor.py build-bench/bench/bench_geometry
    # Model file and initial result file beside numpy's savetxt, loadtxt and tofile of equal sizes.
    /usr/bin/python3 bench/casefiles_anchor.py
    # Result steps read and decoded beside numpy's fromfile of the same files with the same slices.
    /usr/bin/python3 bench/anchors/result_step_anchor.py
    # Boundary-face nodes beside VTK's surface filters on the same blocks.
    /usr/bin/python3 bench/vtk_surface_anchor.py
    # The mesh tools' selection beside vtkExtractGeometry and their node merge beside SciPy's cKDTree.
    /usr/bin/python3 bench/mesh_tools_anchor.py build-bench/bench/bench_mesh_tools
    # The STL readers beside meshio and vtkSTLReader on the files bench_surfaces left behind.
    /usr/bin/python3 bench/stl_anchor.py
    # The triangulated surfaces again with freed memory kept by the allocator: on a virtual machine
    # the first touch of fresh pages can cost more than the work itself, and this shows the rest.
    GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967295:glibc.malloc.trim_threshold=17179869184 \
      build-bench/bench/bench_surfaces
    # The surface preview's frame time through the Qt backend, then VTK drawing the same triangles,
    # both under Xvfb on the same software rasterizer.
    if [ -x build-bench/bench/surface_frames ]; then
      LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1200x24" \
        build-bench/bench/surface_frames
      LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1600x1200x24" /usr/bin/python3 bench/surface_frames_anchor.py
    fi
    # Contour colours beside vtkLookupTable, subdivided sections beside vtkCutter and
    # vtkBandedPolyDataContourFilter.
    /usr/bin/python3 bench/anchors/contour_anchor.py build-bench/bench/bench_contour
    # The result mesh scene's cut mode and its frame times beside VTK's, under Xvfb on the same rasterizer.
    LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1600x1200x24" \
      /usr/bin/python3 bench/anchors/mesh_scene_anchor.py build-bench/bench/bench_view_mesh_scene
    # Node picks beside vtkPointPicker and vtkCellPicker in an offscreen window of the same view. It exits
    # non-zero when a pick of ours is slower than the faster VTK picker: that is a figure to report, not a
    # reason to stop the other benchmarks.
    xvfb-run -a /usr/bin/python3 bench/anchors/pick_anchor.py build-bench/bench/export_pick_models \
      build-bench/bench/bench_view_pick || echo "pick anchor: a pick of ours was slower than VTK's (see above)"
    # Node renumbering beside SciPy's reverse Cuthill-McKee on the same node graphs (bandwidth, profile, time).
    /usr/bin/python3 bench/anchors/renumbering_anchor.py build-bench/bench/bench_renumbering build-bench/renumbering ||
      echo "renumbering anchor: a bandwidth of ours was larger than RCM's (see above)"
    # Bulk-data reading beside meshio.read, the result step's mesh beside numpy.fromfile, on the same files.
    /usr/bin/python3 bench/anchors/library_anchor.py build-bench/bench/bench_library build-bench/library_anchor
    # The extrusion again with freed memory kept by the allocator (fresh pages dominate it on a virtual machine).
    GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967295:glibc.malloc.trim_threshold=17179869184 \
      build-bench/bench/bench_library --benchmark_filter=Extrude
    ;;
  fuzz)
    seconds=${2:-60}
    packages+=(clang libclang-rt-14-dev)
    install_missing
    CC=clang CXX=clang++ build build-fuzz RelWithDebInfo -DKALVEN_FUZZ=ON -DKALVEN_WITH_QT=OFF \
      -DKALVEN_BOUNDS_CHECK=ON --target fuzz_all
    mkdir -p build-fuzz/crashes
    failed=()
    for t in build-fuzz/fuzz/fuzz_*; do
      [ -x "$t" ] || continue
      name=${t##*/fuzz_}
      mkdir -p "build-fuzz/corpus/$name"
      echo "== $name: $seconds s"
      "$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/crashes/$name-" "build-fuzz/corpus/$name" "fuzz/corpus/$name" ||
        failed+=("$name")
    done
    if [ ${#failed[@]} -gt 0 ]; then
      echo "Fuzz targets that found a fault: ${failed[*]} (inputs in build-fuzz/crashes)"
      exit 1
    fi
    ;;
  *) echo "usage: $0 run|test|bench|fuzz [seconds]" >&2; exit 2 ;;
esac
