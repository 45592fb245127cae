# Reads a ctest log (run with --output-on-failure) and prints the name of every failed test whose own
# output shows the test passing and then LeakSanitizer's stop-the-world tracer crashing at exit
# ("Tracer caught signal ..."): the leak check itself never ran, so nothing was found either way.
# Any other failure (an assertion, a leak report, a timeout, a crash inside the test) is not printed.
# ctest pads the counter with spaces once there are more tests than its digits (" 356/1013").
function close_block() {
  if (name != "" && passed && tracer && fatal) print name
  name = ""; passed = tracer = fatal = 0
}
/^ *Start +[0-9]+: / { close_block(); next }
/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
  close_block()
  if ($0 ~ /\*\*\*Failed/) {
    line = $0
    sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", line)
    sub(/ \.+ *\*\*\*Failed.*$/, "", line)
    name = line
  }
  next
}
/^[0-9]+% tests passed/ { close_block(); next }
name != "" && /^\[  PASSED  \] / { passed = 1 }
name != "" && /^Tracer caught signal/ { tracer = 1 }
name != "" && /LeakSanitizer has encountered a fatal error/ { fatal = 1 }
END { close_block() }
