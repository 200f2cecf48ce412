# Small calls: reading and writing up to 10 rows over a set of 10 elements and over one of
# 100,000, and reading a scalar; microseconds per call, best of 5 batches of as many calls
# as take about 0.2 seconds.
# Usage: Rscript small.R WORK ROAD
source(file.path(Sys.getenv("BENCH_DIR"), "common.R"))
args <- start_bench()
work <- args[1]
per_call <- function(expr) {
  expr <- substitute(expr)
  env <- parent.frame()
  run <- function(calls) {
    start <- bench::hires_time()
    for (i in seq_len(calls)) eval(expr, env)
    bench::hires_time() - start
  }
  run(1)  # the first call may build what later calls find ready
  calls <- 1
  while (calls < 1e5 && run(calls) < 0.2) calls <- calls * 4
  min(vapply(1:5, function(i) run(calls), numeric(1))) / calls * 1e6
}
cases <- list(list(set = "Small", identifier = "SmallFlow", labels = sprintf("small-%02d", 1:10)),
              list(set = "Big", identifier = "BigFlow",
                   labels = sprintf("big-%06d", c(1, 5e4, 1e5, 17, 99, 3e4, 7e4, 12345, 2, 9e4))))
results <- NULL
for (case in cases) {
  df <- data.frame(case$labels, value = seq_along(case$labels) + 0.5)
  names(df)[1] <- case$set
  SetData(df, case$identifier, 0)
  results <- rbind(results, data.frame(
    road = args[2], set = sprintf("%s (%s elements)", case$set,
                                  format(if (case$set == "Big") 1e5 else 10, big.mark = ",", scientific = FALSE)),
    `GetData 10 rows` = per_call(GetData(case$identifier)),
    `SetData 10 rows` = per_call(SetData(df, case$identifier, 0)),
    `GetData scalar` = per_call(GetData("Level")),
    calls_get = engine_calls(GetData(case$identifier)),
    calls_set = engine_calls(SetData(df, case$identifier, 0)), check.names = FALSE))
}
append_results(results, file.path(work, "small.tsv"))
invisible(CloseProject())
