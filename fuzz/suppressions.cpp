// Leaks the fuzz runs do not report: small allocations that the system libraries lose
// on their own error paths, on input our code only hands on. Without these, every
// run would stop at the first malformed charset or response.
extern "C" const char *__lsan_default_suppressions()
{
    // VMime keeps the first ICU converter when the second of a pair cannot be opened;
    // libetpan's response parser drops partly built values when a response is
    // malformed. Neither library keeps frame pointers, so their allocation stacks end
    // inside them: matched by library.
    return "leak:libicuuc.so\n"
           "leak:libetpan.so\n";
}
