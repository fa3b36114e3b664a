# What make test shows of ctest's output, as it comes: each failing test in
# full, of the passing ones only the count, and on a terminal (-v terminal=1)
# a line of how far the run has come. In place of ctest's list of the tests
# that did not run, each is said once at the end with why, from the test's
# own output in ctest's log of every test: a line "skipped: what (why)", or
# GoogleTest's message of a skip. Every line also goes to ctest.log.
function clearline() {
  if (shown) printf "\r\033[K"
  shown = 0
}

function progress(count) {
  if (!terminal) return
  printf "\rmake test: %s tests run", count
  shown = 1
  fflush()
}

{ print > "ctest.log" }

/^ *Start +[0-9]+: / { next }

/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / && / Passed +|\*\*\*Skipped +/ {
  progress($1)
  next
}

# A blank line waits for the line after it, so that none is left where the
# list of the tests that did not run was.
/^$/ { ++blanks; next }

/^The following tests did not run:/ { notrun = 1; blanks = 0; next }

notrun && /^\t/ {
  line = $0
  sub(/^\t *[0-9]+ - /, "", line)
  name = line
  sub(/ \([^)]*\)$/, "", name)
  why = line
  sub(/^.* \(/, "", why)
  sub(/\)$/, "", why)
  skipped[++skippedcount] = name
  ctestwhy[name] = why
  next
}

{
  notrun = 0
  clearline()
  for (; blanks > 0; --blanks) print ""
  print
  fflush()
}

END {
  clearline()
  logfile = "Testing/Temporary/LastTest.log"
  while (skippedcount > 0 && (getline line < logfile) > 0) {
    if (line ~ /^[0-9]+\/[0-9]+ Test: /) {
      test = line
      sub(/^[0-9]+\/[0-9]+ Test: /, "", test)
    } else if (line ~ /^skipped: /) {
      reason[test] = line
    } else if (line ~ /: Skipped$/ && (getline message < logfile) > 0) {
      reason[test] = "skipped: " test " (" message ")"
    }
  }
  if (skippedcount > 0) print ""
  for (i = 1; i <= skippedcount; ++i) {
    name = skipped[i]
    if (name in reason)
      print reason[name]
    else
      print "skipped: " name " (" ctestwhy[name] ")"
  }
}
