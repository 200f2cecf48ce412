\name{vorpa4r-package}
\alias{vorpa4r-package}
\alias{vorpa4r}
\docType{package}
\title{Read and Write Vorpa Model Data as Data Frames}
\description{
  The package loads the Vorpa engine library into R (\code{\link{LoadVorpa}}), or, inside a
  Vorpa host that runs R, reaches the engine the host has loaded. It opens and closes
  projects (\code{\link{OpenProject}}, \code{\link{CloseProject}}), reads all values of a
  model identifier into a data frame (\code{\link{GetData}}) and replaces them by the rows of
  a data frame (\code{\link{SetData}}).
}
\details{
  A data frame of an identifier of dimension \eqn{n} has \eqn{n + 1} columns: one per index
  position, named after its domain set and holding its labels (integers for a subset of the
  integers), then the value column. Text comes back as UTF-8 strings.

  Messages about loading the engine or opening a project are written to the process's
  standard output, not to the R console.
}
\examples{
engine <- Sys.getenv("VORPA4R_ENGINE")
if (nzchar(engine)) {
  LoadVorpa(engine)
  OpenProject(system.file("extdata", "transport.json", package = "vorpa4r"))
  d <- GetData("Distance")
  SetData(transform(d, Distance = Distance * 2), "Distance", 0)
  GetData("Distance")
  CloseProject()
}
}
\keyword{package}
