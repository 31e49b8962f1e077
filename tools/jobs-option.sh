# The build's job count, sourced by the build and packaging scripts (those
# that take the option define usage, which ends the script with its own usage
# line). jobs: CMAKE_BUILD_PARALLEL_LEVEL when it is set, otherwise one per
# core, until an option names another count.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# take_jobs_option ARGUMENTS...: when the first argument is the job count
# option (--jobs N, --jobs=N, -jN, -j N), sets jobs, sets jobs_taken to the
# number of arguments it took and succeeds; otherwise fails.
take_jobs_option() {
  jobs_taken=1
  case $1 in
    --jobs) [ $# -ge 2 ] || usage; jobs=$2; jobs_taken=2 ;;
    --jobs=*) jobs=${1#--jobs=} ;;
    -j*) jobs=${1#-j}; [ -n "$jobs" ] || { [ $# -ge 2 ] || usage; jobs=$2; jobs_taken=2; } ;;
    *) return 1 ;;
  esac
}

# check_jobs: ends the script unless the count is a whole number above 0.
check_jobs() {
  [[ $jobs =~ ^[1-9][0-9]*$ ]] || {
    echo "The job count (--jobs, or CMAKE_BUILD_PARALLEL_LEVEL) must be a whole number above 0, not '$jobs'." >&2
    exit 2
  }
}
