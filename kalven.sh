#!/usr/bin/env bash
# Set up, build and start KALVEN3D, or run all its tests, on Debian 12.
#   ./kalven.sh run    install what is missing, build, assemble build/program, start the program
#   ./kalven.sh test   install what is missing, build (the benchmarks too), run every test (GUI tests under Xvfb)
#   ./kalven.sh bench  build and run the benchmarks (Release)
#   ./kalven.sh fuzz [seconds]  build the fuzz targets with clang and libFuzzer, run each for the given
#                      time (60 s by default); new inputs go to build-fuzz/corpus, crashes to build-fuzz/crashes;
#                      the band solve's unit test runs first under the same sanitizers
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
# The tests compile the fuzz build's instruction-set specific code with clang as well.
[ "$mode" = test ] && packages+=(clang)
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
    # Every benchmark and anchor runs; one that fails is named at the end, and only then does this
    # command fail. Single-thread work runs pinned to one core (KALVEN_BENCH_CORE, 3 by default), with
    # the allocator as the program has it: the figures are the ones a user gets, fresh memory included.
    failed=()
    step() {  # step <name> <command...>
      echo
      echo "== $1"
      local name=$1
      shift
      "$@" || failed+=("$name")
    }
    pin=(taskset -c "${KALVEN_BENCH_CORE:-3}")
    gui=(env LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1200x24")
    scratch=$(mktemp -d)
    for b in build-bench/bench/bench_*; do
      [ -x "$b" ] || continue
      if [ "${b##*/}" = bench_assembly_contact ]; then
        # Also leaves the projection's candidates and triangles for its anchor.
        mkdir -p "$scratch/contact"
        step "${b##*/}" env KALVEN_BENCH_EXPORT="$scratch/contact" "${pin[@]}" "$b"
      else
        step "${b##*/}" "${pin[@]}" "$b"
      fi
    done
    # Node merging beside vtkStaticCleanPolyData on the same points, one core (Debian's python).
    step vtk_anchor "${pin[@]}" /usr/bin/python3 bench/vtk_anchor.py build-bench/bench/bench_geometry
    # Model file and initial result file beside numpy's savetxt, loadtxt and tofile of equal sizes.
    step casefiles_anchor "${pin[@]}" /usr/bin/python3 bench/casefiles_anchor.py
    # The neutral file's load, five times after three, for the anchor below.
    step neutral_times "${pin[@]}" build-bench/bench/bench_result_step --neutral-times
    # A result step's first open and reopens beside VTK reading the same step with its surface filters
    # (fresh processes, three rounds), the decode beside numpy's fromfile of the same files, and the
    # neutral file's load beside numpy's fromstring of its numbers.
    step result_step_anchor "${pin[@]}" /usr/bin/python3 bench/anchors/result_step_anchor.py \
      build-bench/bench/bench_result_step 3
    # Boundary-face nodes beside VTK's surface filters on the same blocks.
    step vtk_surface_anchor "${pin[@]}" /usr/bin/python3 bench/vtk_surface_anchor.py
    # The mesh tools' selection beside vtkExtractGeometry and their node merge beside SciPy's cKDTree.
    step mesh_tools_anchor "${pin[@]}" /usr/bin/python3 bench/mesh_tools_anchor.py build-bench/bench/bench_mesh_tools
    # The STL readers beside meshio and vtkSTLReader on the files bench_surfaces left behind.
    step stl_anchor "${pin[@]}" /usr/bin/python3 bench/stl_anchor.py build-bench/bench/bench_surfaces
    # The surface preview's frame time through the Qt backend, then VTK drawing the same triangles,
    # both under Xvfb on the same software rasterizer.
    if [ -x build-bench/bench/surface_frames ]; then
      step surface_frames "${gui[@]}" build-bench/bench/surface_frames
      step surface_frames_anchor "${gui[@]}" /usr/bin/python3 bench/surface_frames_anchor.py
    fi
    # Contour colours beside vtkLookupTable, subdivided sections beside vtkCutter and
    # vtkBandedPolyDataContourFilter.
    step contour_anchor "${pin[@]}" /usr/bin/python3 bench/anchors/contour_anchor.py build-bench/bench/bench_contour
    # The result mesh scene's cut mode and its frame times beside VTK's, under Xvfb on the same rasterizer.
    step mesh_scene_anchor "${gui[@]}" \
      /usr/bin/python3 bench/anchors/mesh_scene_anchor.py build-bench/bench/bench_view_mesh_scene
    # The result scene of a distribution (cut mode and frames) beside VTK's, the same way.
    step result_scene_anchor "${gui[@]}" \
      /usr/bin/python3 bench/anchors/result_scene_anchor.py build-bench/bench/bench_result_scene
    # Node picks beside vtkPointPicker and vtkCellPicker in an offscreen window of the same view; it
    # fails when a pick of ours is slower than the faster VTK picker.
    step pick_anchor xvfb-run -a /usr/bin/python3 bench/anchors/pick_anchor.py build-bench/bench/export_pick_models \
      build-bench/bench/bench_view_pick
    # Node renumbering beside SciPy's reverse Cuthill-McKee on the same node graphs (bandwidth, profile, time);
    # it fails when the search misses its time goal (the bandwidths beside RCM's are information).
    step renumbering_anchor /usr/bin/python3 bench/anchors/renumbering_anchor.py build-bench/bench/bench_renumbering \
      "$scratch/renumbering"
    # The remeshing chain's renumbering, nearest-centroid search and band solve beside their goals,
    # SciPy's reverse Cuthill-McKee, cKDTree and banded Cholesky, and the machine's own arithmetic rate.
    step remesh_chain_anchor /usr/bin/python3 bench/anchors/remesh_chain_anchor.py build-bench/bench 3
    # Bulk-data reading beside meshio.read, the result step's mesh beside numpy.fromfile, on the same files.
    step library_anchor /usr/bin/python3 bench/anchors/library_anchor.py build-bench/bench/bench_library \
      "$scratch/library"
    # Animation frames beside numpy.fromfile and VTK's lookup table on the same step family (fresh
    # processes, three rounds).
    step animation_anchor "${pin[@]}" /usr/bin/python3 bench/anchors/animation_anchor.py \
      build-bench/bench/bench_animation
    # The writers beside numpy and meshio on the files bench_exports, bench_process_curves and
    # bench_tamrek3 left behind; the nodal curves, the run folder scans, the layers, the field transfer,
    # joins and gaps, and the tool contact beside their anchors.
    step exports_anchor "${pin[@]}" /usr/bin/python3 bench/anchors/exports_anchor.py
    step process_curves_anchor "${pin[@]}" /usr/bin/python3 bench/anchors/process_curves_anchor.py
    step tamrek3_anchor "${pin[@]}" /usr/bin/python3 bench/tamrek3_anchor.py
    step nodal_curves_anchor "${pin[@]}" /usr/bin/python3 bench/anchors/nodal_curves_anchor.py
    step runs_anchor "${pin[@]}" /usr/bin/python3 bench/runs_anchor.py
    step layers_anchor "${pin[@]}" /usr/bin/python3 bench/layers_anchor.py
    step field_transfer_anchor "${pin[@]}" /usr/bin/python3 bench/field_transfer_anchor.py
    step join_gaps_anchor "${pin[@]}" /usr/bin/python3 bench/join_gaps_anchor.py build-bench/bench/bench_join_gaps
    step contact_vtk_anchor "${pin[@]}" /usr/bin/python3 bench/contact_vtk_anchor.py "$scratch/contact"
    # The step programs as processes on a case at the 100k level.
    step run_procs bash bench/procs/run_procs.sh build-bench/program build-bench/bench/procs_case "$scratch/procs"
    rm -rf "$scratch"
    echo
    if [ ${#failed[@]} -gt 0 ]; then
      echo "Benchmarks or anchors that failed (${#failed[@]}):"
      printf '  %s\n' "${failed[@]}"
      exit 1
    fi
    echo "Every benchmark and anchor ran to its end."
    ;;
  fuzz)
    seconds=${2:-60}
    packages+=(clang libclang-rt-14-dev)
    install_missing
    CC=clang CXX=clang++ build build-fuzz RelWithDebInfo -DKALVEN_FUZZ=ON -DKALVEN_WITH_QT=OFF \
      -DKALVEN_BOUNDS_CHECK=ON --target fuzz_all
    mkdir -p build-fuzz/crashes
    failed=()
    # The band solve under the same sanitizers: no fuzz target reaches it, its unit test does (threads,
    # panel widths, matrices with no rows above a panel).
    CC=clang CXX=clang++ build build-fuzz RelWithDebInfo -DKALVEN_FUZZ=ON -DKALVEN_WITH_QT=OFF \
      -DKALVEN_BOUNDS_CHECK=ON --target remesh_steps_common_field_averaging_test
    echo "== band solve unit test"
    build-fuzz/remesh-steps/remesh_steps_common_field_averaging_test --gtest_brief=1 || failed+=(band_solve_test)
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
      echo "Fuzz targets or tests that found a fault: ${failed[*]} (fuzz inputs in build-fuzz/crashes)"
      exit 1
    fi
    ;;
  *) echo "usage: $0 run|test|bench|fuzz [seconds]" >&2; exit 2 ;;
esac
