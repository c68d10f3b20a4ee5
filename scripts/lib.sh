# Shared by the scripts: package installation and the build, and the local
# meeting site. It is also installed (share/quorvex/lib.sh) for the commands
# quorvex-local-site and quorvex-prepare-site, which are scripts/run and
# scripts/prepare-site working on the installed tree.
# shellcheck shell=bash

qv_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ -f "$qv_here/../CMakeLists.txt" ]; then
  # The source folder: the program is built by the script that needs it.
  QV_ROOT=$(cd "$qv_here/.." && pwd)
  QV_INSTALLED=""
  QV_FILES="$QV_ROOT/files"
  QV_VIEWER="$QV_ROOT/files/dravo.swf"
  QV_INIT="$QV_ROOT/src/app/init.xml"
  QV_VERSION=$(sed -n 's/^project(quorvex VERSION \([0-9.]*\).*/\1/p' "$QV_ROOT/CMakeLists.txt")
else
  # The installed tree: <prefix>/share/quorvex/lib.sh beside the data,
  # the program in <prefix>/bin.
  QV_ROOT=""
  QV_INSTALLED=$(cd "$qv_here/../.." && pwd)
  QV_FILES="$qv_here/files"
  # The viewer placeholder is installed once, beside the data folders.
  QV_VIEWER="$qv_here/dravo.swf"
  QV_INIT="$qv_here/init.xml"
  QV_VERSION=$("$QV_INSTALLED/bin/quorvex" --version | sed -n 's/^quorvex \([0-9.]*\)$/\1/p')
fi

# Reads package names from the given list files (one per line, "#" comments).
qv_package_list() {
  local f
  for f in "$@"; do
    [ -f "$f" ] && sed -e 's/#.*//' "$f"
  done | tr -s ' \t' '\n\n' | sed '/^$/d' | sort -u
}

# Installs the packages of the given lists that are missing; apt-get update runs once at most.
qv_install() {
  local wanted missing=() sudo=""
  wanted=$(qv_package_list "$@")
  # One query for all: the packages that are installed, the rest missing.
  mapfile -t missing < <(comm -23 <(printf '%s\n' $wanted | sort -u) \
    <(dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' $wanted 2>/dev/null |
      awk '$1 == "ii" {sub(/:.*/, "", $2); print $2}' | sort -u))
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}"
}

# qv_build <build dir> <build type> [extra cmake args...]
# The folder is configured when it is new or its arguments changed; after
# that the build itself runs CMake again when a CMakeLists.txt changes.
qv_build() {
  local dir=$1 type=$2 stamp wanted
  shift 2
  stamp="$dir/.qv-configured"
  wanted=$(printf '%s\n' "$QV_ROOT" "$type" "$@")
  if [ ! -f "$dir/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$wanted" ]; then
    rm -f "$stamp"
    cmake -S "$QV_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
    printf '%s\n' "$wanted" > "$stamp"
  fi
  cmake --build "$dir" -j "$(nproc)"
}

# qv_report_skips <folder of GoogleTest XML results> <test program>...: lists
# every test case that was skipped and fails when there is one, or when a test
# program left no results at all (it did not start, crashed before writing
# them, or wrote them elsewhere). In CI a skip is a failure hidden as a pass
# (a missing package shows only as a skip).
qv_report_skips() {
  local dir=$1 found program missing=()
  shift
  for program in "$@"; do
    [ -s "$dir/$program.xml" ] || missing+=("$program")
  done
  if [ ${#missing[@]} -gt 0 ] || [ $# -eq 0 ]; then
    echo "Test programs that left no results: ${missing[*]:-(none ran)}" >&2
    return 1
  fi
  found=$(grep -h 'result="skipped"' "$dir"/*.xml 2>/dev/null |
          sed -n 's/.*<testcase name="\([^"]*\)".* classname="\([^"]*\)".*/\2.\1/p' || true)
  [ -z "$found" ] && return 0
  echo "Skipped test cases (not allowed in CI):" >&2
  echo "$found" | sed 's/^/  /' >&2
  return 1
}

# The mark of a deployment configuration that scripts/run wrote (and may
# write again); one without it is the user's own.
QV_LOCAL_SITE_MARK="<!-- written by scripts/run -->"

# qv_local_site_password: prints a new password for the local site's login,
# 128 random bits as 32 hexadecimal digits.
qv_local_site_password() {
  od -An -N16 -tx1 /dev/urandom | tr -d ' \n'
}

# qv_local_site_config <login> <password> <site address>: prints the shipped
# deployment configuration with the local site's profile added, which the
# program offers at its first start. The values are letters, digits and the
# address's own characters, which need no escaping in XML.
qv_local_site_config() {
  local profile
  profile="  <ftpProfile profileName=\"Local meeting site\" serverAddress=\"nftp\" loginName=\"$1\""
  profile+=" password=\"$2\" ftpDirURL=\"$3\" phpext=\"php\" defpage=\"index.html\"/>"
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo "$QV_LOCAL_SITE_MARK"
  sed -e '/^<?xml/d' -e "s#^</dravoInit>#$profile\n</dravoInit>#" "$QV_INIT"
}
