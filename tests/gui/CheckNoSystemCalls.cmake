# Fails when one of OBJECTS (a list of object files) calls the operating system itself: the
# editor's framework reaches files, folders, processes, signals and the environment only through
# platform/win32, in C or C++. The C library's own work (memory, text, formatting, arithmetic,
# the clock) is allowed, and so are the C++ library's string streams and std::filesystem::path.
# Run as: cmake -DNM=... -DOBJECTS=a.o;b.o -P CheckNoSystemCalls.cmake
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
# The C++ library's ways to the same calls, as regular expressions over demangled names: a file
# stream that opens a file (for reading or writing, as fopen), and std::filesystem's functions
# that write (rename, remove, copy, create, set permissions or times, change the working folder)
# or ask the file system (status, links, sizes, canonical paths, folder listings).
set(fs "^std::(experimental::)?filesystem::(v1::)?(__cxx11::)?")
set(system_patterns
  "^std::basic_(i|o)?fstream<.*>::basic_(i|o)?fstream\\((char const\\*|wchar_t const\\*|std::__cxx11::basic_string|std::basic_string|std::(experimental::)?filesystem)"
  "^std::(basic_(i|o)?fstream|basic_filebuf|__basic_file)<.*>::(sys_)?open\\("
  "${fs}(rename|remove|remove_all|copy|copy_file|copy_symlink|create_directory|create_directories|create_directory_symlink|create_hard_link|create_symlink|permissions|resize_file|last_write_time|current_path)\\("
  "${fs}(status|symlink_status|canonical|weakly_canonical|absolute|relative|proximate|read_symlink|file_size|hard_link_count|equivalent|space|temp_directory_path)\\("
  "${fs}(recursive_)?directory_iterator::(recursive_)?directory_iterator\\(std::(experimental::)?filesystem"
  "${fs}(recursive_)?directory_iterator::(increment|operator\\+\\+)\\(")
# One run of nm for every object (it takes a while to start), each line "<object>: <symbol> U",
# C++ names demangled.
execute_process(COMMAND ${NM} -A -u -C --format=posix ${OBJECTS}
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "CheckNoSystemCalls: ${NM} failed: ${errors}")
endif()
# Square brackets ("operator[]", "[abi:cxx11]") would keep CMake from splitting the lines.
string(REPLACE "[" "<" listing "${listing}")
string(REPLACE "]" ">" listing "${listing}")
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(found "")
foreach(line IN LISTS lines)
  if(line MATCHES "^(.+\\.o): (.+) [Uw] *$")
    set(symbol "${CMAKE_MATCH_2}")
    get_filename_component(object "${CMAKE_MATCH_1}" NAME)
    # The system's calls have C names, which demangling leaves as they are.
    if(symbol IN_LIST system_calls)
      list(APPEND found "${object}: ${symbol}")
    else()
      foreach(pattern IN LISTS system_patterns)
        if(symbol MATCHES "${pattern}")
          list(APPEND found "${object}: ${symbol}")
          break()
        endif()
      endforeach()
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
