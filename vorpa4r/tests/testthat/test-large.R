# Writes of millions of rows, whose buffers (tuples, values, sort, the copy of the old values)
# are each larger than 32 MB, live in memory mapped for them alone and are reused by the
# next write.

large_model <- function(first = 2200, second = 2000) {
  labels <- list(A = sprintf("a%04d", seq_len(first)), B = sprintf("b%04d", seq_len(second)))
  set <- function(name) sprintf('{ "name": "%s", "kind": "set", "elements": [%s] }', name,
                                paste(sprintf('"%s"', labels[[name]]), collapse = ", "))
  open_model(write_project(c(
    set("A"), set("B"),
    '{ "name": "P", "kind": "parameter", "index": ["A", "B"] }',
    '{ "name": "Count", "kind": "parameter", "storage": "int", "index": ["A", "B"] }',
    '{ "name": "Pick", "kind": "parameter", "storage": "binary", "index": ["A", "B"] }',
    '{ "name": "Partner", "kind": "parameter", "values": "element", "range": "A", "index": ["A", "B"] }')))
  labels
}

test_that("a write of millions of rows in random order keeps the last value of each tuple", {
  labels <- large_model()
  set.seed(7)
  tuples <- length(labels$A) * length(labels$B)
  row <- c(sample.int(tuples), sample.int(tuples, 1000))
  a <- (row - 1L) %/% length(labels$B) + 1L
  b <- (row - 1L) %% length(labels$B) + 1L
  values <- seq_along(row) + 0.5
  SetData(data.frame(A = labels$A[a], B = labels$B[b], P = values), "P", 0)

  last <- !duplicated(row, fromLast = TRUE)
  expected <- order(a[last], b[last])
  stored <- GetData("P")
  expect_equal(nrow(stored), tuples)
  expect_identical(stored$A, labels$A[a[last]][expected])
  expect_identical(stored$B, labels$B[b[last]][expected])
  expect_identical(stored$P, values[last][expected])
  CloseProject()
})

test_that("a write of millions of rows that the engine refuses halfway leaves the old values", {
  labels <- large_model()
  set.seed(8)
  tuples <- length(labels$A) * length(labels$B)
  frame <- function(values) {
    row <- sample.int(tuples)
    data.frame(A = labels$A[(row - 1L) %/% length(labels$B) + 1L],
               B = labels$B[(row - 1L) %% length(labels$B) + 1L], P = values)
  }
  SetData(frame(runif(tuples)), "P", 0)
  before <- GetData("P")
  arm_engine_refusal(tuples %/% 2)
  expect_error(SetData(frame(runif(tuples) + 2), "P", 0), "armed failure")
  arm_engine_refusal(0)
  expect_identical(GetData("P"), before)
  CloseProject()
})

test_that("writes of many int, binary and element values in random order keep the last of each tuple", {
  labels <- large_model(400, 300)
  set.seed(9)
  tuples <- length(labels$A) * length(labels$B)
  row <- c(sample.int(tuples), sample.int(tuples, 5000))
  a <- (row - 1L) %/% length(labels$B) + 1L
  b <- (row - 1L) %% length(labels$B) + 1L
  n <- length(row)
  values <- list(
    # Both ends of the int range and negatives, which must keep their sign through the sort.
    Count = c(-2147483647L, 2147483647L, sample(c(-5:5, -1e6L, 1e6L), n - 2, TRUE)),
    Pick = sample(0:1, n, TRUE),
    Partner = sample(labels$A, n, TRUE))
  last <- !duplicated(row, fromLast = TRUE)
  expected <- order(a[last], b[last])
  for (id in names(values)) {
    SetData(setNames(data.frame(labels$A[a], labels$B[b], values[[id]]), c("A", "B", id)), id, 0)
    kept <- values[[id]][last][expected]
    stored <- if (is.character(kept)) rep(TRUE, length(kept)) else kept != 0L  # zeros are not stored
    result <- GetData(id)
    expect_identical(result$A, labels$A[a[last]][expected][stored], info = id)
    expect_identical(result$B, labels$B[b[last]][expected][stored], info = id)
    expect_identical(result[[3]], kept[stored], info = id)
  }
  CloseProject()
})
