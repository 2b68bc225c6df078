// Keeps the support library non-empty; the helpers themselves are header-only.
namespace lanyue::test {
int SupportLinked() { return 0; }
}  // namespace lanyue::test
