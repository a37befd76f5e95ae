/* A preloaded allocator for the tests: it hands every request to glibc's own allocator until it
 * is armed, then fails the n-th request after the arming (once, or that one and every one after
 * it), as an allocator out of memory does: NULL with errno ENOMEM. Python arms it through ctypes
 * (failing_alloc.py); a child can be armed from its start with VELMOR_FAILING_ALLOC="n:mode".
 *
 * It takes no lock and allocates nothing of its own: the counters are atomics, the real
 * allocator is glibc's exported __libc_* entry, so no lookup can recurse into us.
 *
 * With VELMOR_FAILING_FSYNC=folders (read at the start) it also fails every fsync of a folder
 * with EIO, as a disk that fails after a rename does; other fsyncs go to the system. */
#define _GNU_SOURCE
#include <errno.h>
#include <link.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);
extern void __libc_free(void*);

enum { MODE_ONCE = 0, MODE_FROM = 1 };

static atomic_long armed_at;   /* 0: not armed; else the request number that fails first */
static atomic_int armed_mode;
static atomic_long seen;       /* requests counted since the arming */
static atomic_long failed;     /* requests refused since the arming */
static atomic_int one_thread;  /* set: only `counted_thread`'s requests are counted */
static pthread_t counted_thread;
static int report_fd = -1;     /* where the counts are written at the process's end */
/* With VELMOR_FAILING_ALLOC_SPARE_LOADER set, the dynamic loader's own requests (its code's
 * calls: loading a library, making a thread's block of one) are neither counted nor refused:
 * how it meets the end of memory is its own. */
static uintptr_t loader_start, loader_end;
static int find_loader(struct dl_phdr_info* info, size_t size, void* data);

/* Counts one request (made from `caller`); true when it must fail. */
static int must_fail_from(void* caller) {
  long at = atomic_load_explicit(&armed_at, memory_order_relaxed);
  if (at == 0) return 0;
  if ((uintptr_t)caller >= loader_start && (uintptr_t)caller < loader_end) return 0;
  if (atomic_load_explicit(&one_thread, memory_order_acquire) && !pthread_equal(pthread_self(), counted_thread))
    return 0;
  long n = atomic_fetch_add_explicit(&seen, 1, memory_order_relaxed) + 1;
  int fail = atomic_load_explicit(&armed_mode, memory_order_relaxed) == MODE_FROM ? n >= at : n == at;
  if (fail) {
    atomic_fetch_add_explicit(&failed, 1, memory_order_relaxed);
    errno = ENOMEM;
  }
  return fail;
}

/* Arms the allocator: the n-th request from now fails (n >= 1), once or from then on. */
void velmor_failing_alloc_arm(long n, int mode) {
  atomic_store(&armed_at, 0);
  atomic_store(&one_thread, 0);
  atomic_store(&seen, 0);
  atomic_store(&failed, 0);
  atomic_store(&armed_mode, mode == MODE_FROM ? MODE_FROM : MODE_ONCE);
  atomic_store(&armed_at, n < 1 ? 1 : n);
}

/* The same, counting only the requests of the thread `thread` (a pthread_t, as
 * threading.get_ident gives it). */
void velmor_failing_alloc_arm_thread(long n, int mode, unsigned long thread) {
  atomic_store(&armed_at, 0);
  counted_thread = (pthread_t)thread;
  atomic_store(&one_thread, 1);
  atomic_store(&seen, 0);
  atomic_store(&failed, 0);
  atomic_store(&armed_mode, mode == MODE_FROM ? MODE_FROM : MODE_ONCE);
  atomic_store(&armed_at, n < 1 ? 1 : n);
}

/* Disarms it; returns how many requests it refused since the arming. */
long velmor_failing_alloc_disarm(void) {
  atomic_store(&armed_at, 0);
  return atomic_load(&failed);
}

/* Requests counted since the last arming (they go on being counted until the next one). */
long velmor_failing_alloc_seen(void) { return atomic_load(&seen); }

/* Requests refused since the last arming. */
long velmor_failing_alloc_failed(void) { return atomic_load(&failed); }

static int failing_folder_fsync;

int fsync(int fd) {
  struct stat st;
  if (failing_folder_fsync && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EIO;
    return -1;
  }
  return (int)syscall(SYS_fsync, fd);
}

/* Writes "<seen> <failed>\n" to `fd` without a request of its own. */
static void write_counts(int fd) {
  char text[48];
  int at = sizeof text;
  text[--at] = '\n';
  long values[2] = {atomic_load(&failed), atomic_load(&seen)};
  for (int v = 0; v < 2; ++v) {
    if (v == 1) text[--at] = ' ';
    long value = values[v] < 0 ? 0 : values[v];
    do {
      text[--at] = (char)('0' + value % 10);
      value /= 10;
    } while (value > 0);
  }
  ssize_t written = write(fd, text + at, sizeof text - at);
  (void)written;
}

/* At the very end (this library's destructor runs after the program's): the counts since the
 * last arming, for a test that arms the end of a process (VELMOR_FAILING_ALLOC_REPORT names
 * the descriptor). */
__attribute__((destructor)) static void report_at_exit(void) {
  if (report_fd >= 0) write_counts(report_fd);
}

__attribute__((constructor)) static void arm_from_environment(void) {
  const char* folders = getenv("VELMOR_FAILING_FSYNC");
  failing_folder_fsync = folders != NULL && strcmp(folders, "folders") == 0;
  const char* spare = getenv("VELMOR_FAILING_ALLOC_SPARE_LOADER");
  if (spare != NULL && *spare != '\0' && strcmp(spare, "0") != 0) dl_iterate_phdr(find_loader, NULL);
  const char* report = getenv("VELMOR_FAILING_ALLOC_REPORT");
  if (report != NULL && *report != '\0') report_fd = (int)strtol(report, NULL, 10);
  const char* spec = getenv("VELMOR_FAILING_ALLOC");
  if (spec == NULL || *spec == '\0') return;
  char* end = NULL;
  long n = strtol(spec, &end, 10);
  int mode = (end != NULL && strcmp(end, ":from") == 0) ? MODE_FROM : MODE_ONCE;
  if (n >= 1) velmor_failing_alloc_arm(n, mode);
}

#define must_fail() must_fail_from(__builtin_return_address(0))

/* The loader's own code, found once at the start: the object whose name is the loader's. */
static int find_loader(struct dl_phdr_info* info, size_t size, void* data) {
  (void)size;
  (void)data;
  if (info->dlpi_name == NULL || strstr(info->dlpi_name, "/ld-linux") == NULL) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)* segment = &info->dlpi_phdr[i];
    if (segment->p_type != PT_LOAD || (segment->p_flags & PF_X) == 0) continue;
    loader_start = info->dlpi_addr + segment->p_vaddr;
    loader_end = loader_start + segment->p_memsz;
  }
  return 1;
}

__attribute__((noinline)) void* malloc(size_t size) { return must_fail() ? NULL : __libc_malloc(size); }
__attribute__((noinline)) void* calloc(size_t count, size_t size) {
  return must_fail() ? NULL : __libc_calloc(count, size);
}
__attribute__((noinline)) void* realloc(void* block, size_t size) {
  /* A release (size 0) is no request: it cannot fail. */
  if (block != NULL && size == 0) return __libc_realloc(block, size);
  return must_fail() ? NULL : __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }
void* memalign(size_t alignment, size_t size) { return must_fail() ? NULL : __libc_memalign(alignment, size); }
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  if (must_fail()) return ENOMEM;
  void* block = __libc_memalign(alignment, size);
  if (block == NULL) return ENOMEM;
  *out = block;
  return 0;
}
void* valloc(size_t size) { return memalign(4096, size); }
void* pvalloc(size_t size) { return memalign(4096, (size + 4095) & ~(size_t)4095); }
