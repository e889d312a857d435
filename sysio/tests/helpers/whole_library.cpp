// Linked with every object of the sysio library, not only those a program uses: a routine defined in
// two sources fails this link, where a program linking the static library would silently take one.
int main() { return 0; }
