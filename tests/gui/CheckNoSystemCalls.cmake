# Fails when one of OBJECTS (a list of object files) calls the operating system itself: the
# editor's framework reaches files, folders, processes, signals and the environment only through
# platform/win32. The C library's own work (memory, text, formatting, arithmetic, the clock) is
# allowed. Run as: cmake -DNM=... -DOBJECTS=a.o;b.o -P CheckNoSystemCalls.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT NM OR NOT OBJECTS)
  message(FATAL_ERROR "CheckNoSystemCalls: NM and OBJECTS are required")
endif()
set(system_calls
  # files and folders
  open open64 openat openat64 creat creat64 close read write pread pread64 pwrite pwrite64 lseek
  lseek64 fsync fdatasync sync syncfs ftruncate ftruncate64 truncate truncate64 rename renameat
  renameat2 link linkat unlink unlinkat symlink symlinkat readlink readlinkat realpath
  canonicalize_file_name mkdir mkdirat rmdir stat stat64 lstat lstat64 fstat fstat64 fstatat
  fstatat64 statx __xstat __xstat64 __lxstat __lxstat64 __fxstat __fxstat64 __fxstatat
  __fxstatat64 access faccessat euidaccess eaccess chmod fchmod fchmodat chown fchown lchown
  fchownat utime utimes utimensat futimens umask chdir fchdir getcwd opendir fdopendir readdir
  readdir64 closedir scandir scandir64 nftw ftw glob mkstemp mkstemp64 mkostemp mkostemp64
  tmpfile tmpfile64 tmpnam fopen fopen64 fdopen freopen freopen64 remove fcntl fcntl64 ioctl
  mmap mmap64 munmap flock lockf dup dup2 dup3 pipe pipe2 mkfifo mknod
  # processes, signals, threads, libraries, the environment
  fork vfork execl execlp execle execv execvp execvpe execve fexecve posix_spawn posix_spawnp
  system popen pclose wait waitpid waitid wait3 wait4 kill killpg raise signal sigaction
  sigprocmask pthread_sigmask pthread_create dlopen dlsym dlclose getenv secure_getenv setenv
  unsetenv putenv clearenv
  # the network
  socket connect bind listen accept accept4 send sendto recv recvfrom getaddrinfo)
# One run of nm for every object (it takes a while to start), each line "<object>: <symbol> U".
execute_process(COMMAND ${NM} -A -u --format=posix ${OBJECTS}
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "CheckNoSystemCalls: ${NM} failed: ${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
# The system's calls have C names; C++ names (mangled, "_Z...") are never among them.
list(FILTER lines EXCLUDE REGEX ": _Z")
set(found "")
foreach(line IN LISTS lines)
  if(line MATCHES "^(.*): ([^ ]+) ")
    set(symbol "${CMAKE_MATCH_2}")
    if(symbol IN_LIST system_calls)
      get_filename_component(object "${CMAKE_MATCH_1}" NAME)
      list(APPEND found "${object}: ${symbol}")
    endif()
  endif()
endforeach()
if(found)
  string(REPLACE ";" "\n  " found "${found}")
  message(FATAL_ERROR "The editor's framework calls the system itself (reach it through "
                      "platform/win32):\n  ${found}")
endif()
list(LENGTH OBJECTS count)
message(STATUS "CheckNoSystemCalls: ${count} object files reach the system through platform/win32 only")
