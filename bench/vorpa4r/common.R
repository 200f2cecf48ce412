# Shapes, frames, timing and engine-call counting shared by the benchmark scripts.
max_origins <- 10000L
origin_labels <- function(n) sprintf("origin-%05d", seq_len(n))
destination_labels <- sprintf("destination-%04d", seq_len(1000))
# A set as large as the rows, as real models have: every row's label is a lookup of its own.
item_labels <- sprintf("item-%07d", seq_len(1e6))
cube_labels <- list(North = sprintf("n%02d", 1:32), East = sprintf("e%02d", 1:32),
                    South = sprintf("s%02d", 1:32), West = sprintf("w%02d", 1:32))

# The declaration of a set of labels in a project file.
quoted <- function(x) paste(sprintf('"%s"', x), collapse = ", ")
set <- function(name, elements)
  sprintf('{ "name": "%s", "kind": "set", "elements": [%s] }', name, quoted(elements))

random_text <- function(n, characters = 10) {
  do.call(paste0, lapply(seq_len(characters), function(i) sample(letters, n, TRUE)))
}

# Every kind of identifier the benchmark measures: its name and the value column of a frame.
kinds <- list(
  list(kind = "double values", identifier = "Flow", values = function(n) runif(n, 1, 1000)),
  list(kind = "int values", identifier = "Amount", values = function(n) sample.int(1e6, n, TRUE)),
  # Ones only: an engine stores no zeros (the default), and every row must come back.
  list(kind = "binary values", identifier = "Chosen", values = function(n) rep(1L, n)),
  list(kind = "string values (10 characters)", identifier = "Remark", values = random_text),
  list(kind = "element values", identifier = "Link",
       values = function(n) sample(destination_labels, n, TRUE)),
  list(kind = "4-D double values", identifier = "Cube", values = function(n) runif(n)),
  list(kind = "int values over integer sets", identifier = "Load",
       values = function(n) sample.int(1e6, n, TRUE)),
  list(kind = "double values over one set of 10^6 labels", identifier = "Wide",
       values = function(n) runif(n, 1, 1000)),
  # Each value a label of its own: a lookup in a large set per value, as per index label.
  list(kind = "element values of a range set of 10^6 labels", identifier = "Pick",
       values = function(n) sample(item_labels, n)),
  # Labels as factors, as read.csv(stringsAsFactors = TRUE) and many data sources give them.
  list(kind = "double values, labels as factors", identifier = "Flow", factors = TRUE,
       values = function(n) runif(n, 1, 1000)),
  # Texts longer than the first buffers of a read (remarks, descriptions), at a tenth of the
  # rows: a gigabyte of text at 10^6.
  list(kind = "string values (1,000 characters)", identifier = "Remark", rows = 1e5,
       values = function(n) substr(strrep(random_text(n), 100), 1, 1000)))

# The index columns of n rows (n a multiple of 1,000), in the identifier's tuple order.
index_columns <- function(identifier, n) {
  if (identifier == "Cube") {
    grid <- expand.grid(rev(cube_labels), stringsAsFactors = FALSE)[seq_len(n), 4:1]
    rownames(grid) <- NULL
    return(grid)
  }
  if (identifier %in% c("Wide", "Pick")) return(data.frame(Items = item_labels[seq_len(n)]))
  if (identifier == "Load")
    return(data.frame(Periods = rep(seq_len(n / 1000), each = 1000),
                      Steps = rep(seq_len(1000), n / 1000)))
  data.frame(Origins = rep(origin_labels(n / 1000), each = 1000),
             Destinations = rep(destination_labels, n / 1000))
}

# A frame of n rows for one kind, in tuple order or shuffled.
kind_frame <- function(kind, n, order = c("random", "sorted")) {
  set.seed(1)
  df <- index_columns(kind$identifier, n)
  df[[kind$identifier]] <- kind$values(n)
  if (isTRUE(kind$factors)) for (j in seq_len(ncol(df) - 1)) df[[j]] <- factor(df[[j]])
  if (match.arg(order) == "random") df <- df[sample.int(n), , drop = FALSE]
  rownames(df) <- NULL
  df
}

# Best of `times` elapsed times, each after a garbage collection: the least disturbed run.
best_time <- function(expr, times = 3) {
  best_runs(substitute(expr), parent.frame(), times)[["elapsed"]]
}

# The same runs, also the least CPU time (user and system), which other processes on a
# shared machine disturb less than elapsed time, and the system time of that run.
best_times <- function(expr, times = 3) best_runs(substitute(expr), parent.frame(), times)

# Elapsed and CPU time come from bench's clocks, which count nanoseconds: R's own count
# milliseconds, a third of a call that takes 3 ms. System time, which matters only for
# calls long enough to fault in much memory, is R's.
best_runs <- function(expr, env, times) {
  runs <- vapply(seq_len(times), function(i) {
    gc(FALSE)
    before <- proc.time()[["sys.self"]]
    t <- bench::bench_time(eval(expr, env))
    c(elapsed = unclass(t)[["real"]], cpu = unclass(t)[["process"]],
      system = proc.time()[["sys.self"]] - before)
  }, numeric(3))
  c(elapsed = min(runs["elapsed", ]), cpu = min(runs["cpu", ]),
    system = runs[["system", which.min(runs["cpu", ])]])
}

# Engine calls made by expr, from the simulated engine's own count.
engine_calls <- function(expr) {
  count <- function() {
    .C(getNativeSymbolInfo("VorpaSimEngineCallCountC", engine_dll), count = numeric(1))$count
  }
  before <- count()
  force(expr)
  count() - before
}

# Loads the package (and data.table, on one thread, where the script compares with it),
# opens the benchmark project in WORK, the first argument, and returns the arguments.
start_bench <- function(data_table = FALSE) {
  suppressPackageStartupMessages(library(vorpa4r))
  if (data_table) {
    suppressPackageStartupMessages(library(data.table))
    setDTthreads(1)
  }
  args <- commandArgs(trailingOnly = TRUE)
  stopifnot(LoadVorpa(Sys.getenv("VORPA4R_ENGINE")),
            OpenProject(file.path(args[1], "bench.json")))
  # The package has loaded the engine already; this only finds the same copy for .C.
  engine_dll <<- dyn.load(Sys.getenv("VORPA4R_ENGINE"))
  args
}

append_results <- function(results, file) {
  write.table(results, file, sep = "\t", row.names = FALSE, append = file.exists(file),
              col.names = !file.exists(file), quote = TRUE)
}
