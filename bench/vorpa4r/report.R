# Prints the benchmark's figures as one table of every kind and shape, followed by scaling,
# small calls, memory and the host; draws time against rows as a log-log PNG.
# Usage: Rscript report.R WORK PNG
args <- commandArgs(trailingOnly = TRUE)
options(width = 250)
work <- args[1]
read <- function(name) {
  file <- file.path(work, paste0(name, ".tsv"))
  if (file.exists(file)) read.delim(file, check.names = FALSE) else NULL
}
seconds <- function(x) sprintf("%.3f s", x)
ratio <- function(x) sprintf("%.2f", x)
calls <- function(x) format(round(x), big.mark = ",", scientific = FALSE, trim = TRUE)
show <- function(df) print(df, row.names = FALSE, right = FALSE)

kinds <- rbind(read("kinds"), {
  s <- read("scaling")
  if (!is.null(s)) cbind(s, set_calls = NA, get_calls = NA)
})
cat("Every kind and shape (best of 3; SetData/fwrite target <= 1.0, GetData/fread <= 0.5;",
    "engine calls per 10^6 rows):\n")
show(data.frame(
  identifier = kinds$kind, order = kinds$order, road = kinds$road,
  rows = format(kinds$rows, big.mark = ",", scientific = FALSE),
  SetData = seconds(kinds$SetData), fwrite = seconds(kinds$fwrite),
  `SetData/fwrite` = ratio(kinds$SetData / kinds$fwrite),
  GetData = seconds(kinds$GetData), fread = seconds(kinds$fread),
  `GetData/fread` = ratio(kinds$GetData / kinds$fread),
  `calls SetData` = ifelse(is.na(kinds$set_calls), "", calls(kinds$set_calls)),
  `calls GetData` = ifelse(is.na(kinds$get_calls), "", calls(kinds$get_calls)),
  check.names = FALSE))

scaling <- read("scaling")
if (!is.null(scaling)) {
  cat("\nScaling (target: 10 times the rows at most 11 times the time):\n")
  # Each operation's time at each size against the size before, for one road.
  steps <- function(label, s) {
    s <- s[order(s$rows), ]
    step <- function(column) paste(ratio(s[[column]][-1] / s[[column]][-nrow(s)]), collapse = ", ")
    cat(sprintf("  %s: GetData %s; SetData %s; fread %s; fwrite %s\n", label, step("GetData"),
                step("SetData"), step("fread"), step("fwrite")))
  }
  for (road in unique(scaling$road)) steps(road, scaling[scaling$road == road, ])
  cpu <- read("scaling_cpu")
  if (!is.null(cpu)) {
    for (road in unique(cpu$road))
      steps(paste(road, "(CPU time)"), cpu[cpu$road == road & cpu$measure == "cpu", ])
    cat("  CPU (user + system) and system time of the same runs, seconds:\n")
    cpu <- cpu[order(cpu$road, cpu$measure, cpu$rows), ]
    for (column in c("SetData", "fwrite", "GetData", "fread"))
      cpu[[column]] <- sprintf("%.3f", cpu[[column]])
    show(cpu)
  }
  png(args[2], width = 800, height = 600)
  s <- scaling[scaling$road == scaling$road[1], ]
  s <- s[order(s$rows), ]
  series <- c("GetData", "SetData", "fread", "fwrite")
  matplot(s$rows, as.matrix(s[series]), log = "xy", type = "b", pch = 1:4, lty = 1,
          col = 1:4, xlab = "rows", ylab = "seconds",
          main = sprintf("Double values in random order (%s road)", s$road[1]))
  legend("topleft", legend = series, col = 1:4, pch = 1:4, lty = 1)
  invisible(dev.off())
  cat(sprintf("  plot: %s\n", args[2]))
}

small <- read("small")
if (!is.null(small)) {
  cat("\nSmall calls, microseconds per call (targets: GetData of 10 rows <= 20,",
      "of a scalar <= 10; SetData of 10 rows <= 30 over 10 elements, <= 50 over 100,000):\n")
  for (column in c("GetData 10 rows", "SetData 10 rows", "GetData scalar"))
    small[[column]] <- sprintf("%.1f", small[[column]])
  names(small)[names(small) == "calls_get"] <- "engine calls GetData"
  names(small)[names(small) == "calls_set"] <- "engine calls SetData"
  show(small)
}

memory <- read("memory")
if (!is.null(memory)) {
  cat("\nPeak memory of one 1,000,000-row call (target: at most 2 times the frame's object.size):\n")
  memory$ratio <- ratio(memory$peak_MB / memory$frame_MB)
  memory$peak_MB <- sprintf("%.1f", memory$peak_MB)
  memory$frame_MB <- sprintf("%.1f", memory$frame_MB)
  show(memory)
}

update <- read("update")
if (!is.null(update)) {
  cat("\nPartial updates (target: 1,000 rows into 10^6 values <= 2 ms), and labels added:\n")
  update$ms <- sprintf("%.3f", update$ms)
  show(update)
}

sizes <- read("sizes")
if (!is.null(sizes)) {
  cat("\nCalls of 10^4 to 10^5 rows (best of 5; same targets as every kind):\n")
  for (column in c("SetData ms", "fwrite ms", "GetData ms", "fread ms"))
    sizes[[column]] <- ifelse(is.na(sizes[[column]]), "", sprintf("%.2f", sizes[[column]]))
  for (column in c("SetData/fwrite", "GetData/fread"))
    sizes[[column]] <- ifelse(is.na(sizes[[column]]), "", ratio(sizes[[column]]))
  show(sizes)
}

host <- read("host")
if (!is.null(host)) {
  cat("\nInside vorpa-host against plain R, 1,000,000 double values (best of 3):\n")
  show(data.frame(place = host$place, SetData = seconds(host$SetData),
                  GetData = seconds(host$GetData)))
}
