<?xml version="1.0" encoding="UTF-8"?>
<!-- The table of contents of an XML export ("toc.xml") as a nested list of
     links to the objects' pages ("ID.xml"), marked by model category. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes" doctype-system="about:legacy-compat"/>

  <xsl:template match="/toc">
    <html>
      <head>
        <title>
          <xsl:text>Contents: </xsl:text>
          <xsl:value-of select="*[not(self::version or self::timestamp)]/@fullpath"/>
        </title>
        <style>
          body { font-family: sans-serif; font-size: 14px; margin: 1em 2em; color: #222; }
          h1 { font-size: 1.5em; }
          ul { list-style: none; padding-left: 1.4em; margin: 0; }
          li { margin: 0.15em 0; }
          .category { display: inline-block; min-width: 5.5em; padding: 0 0.3em; margin-right: 0.4em;
                      border-radius: 3px; font-size: 0.8em; text-align: center; color: #fff; background: #777; }
          .flowsheet > .category { background: #2a5db0; }
          .unit > .category { background: #2e8b57; }
          .stream > .category { background: #c06000; }
          .phase > .category { background: #8a5bb0; }
          .option > .category { background: #a03030; }
          .type { color: #666; }
          .description { font-style: italic; }
          .footer { margin-top: 2em; color: #666; font-size: 0.9em; }
        </style>
      </head>
      <body>
        <h1>Contents</h1>
        <ul class="toc">
          <xsl:apply-templates select="*[not(self::version or self::timestamp)]"/>
        </ul>
        <div class="footer">
          <xsl:value-of select="version"/>
          <xsl:text> &#8212; exported </xsl:text>
          <xsl:value-of select="timestamp"/>
        </div>
      </body>
    </html>
  </xsl:template>

  <!-- An entry: its category (the element's name), a link to its page and
       its children below it. -->
  <xsl:template match="*">
    <li class="{local-name()}">
      <span class="category"><xsl:value-of select="local-name()"/></span>
      <a href="{@id}.xml"><xsl:value-of select="@tag"/></a>
      <xsl:text> </xsl:text>
      <span class="type">(<xsl:value-of select="@type"/>)</span>
      <xsl:if test="string(@description)">
        <xsl:text> </xsl:text>
        <span class="description"><xsl:value-of select="@description"/></span>
      </xsl:if>
      <xsl:if test="*">
        <ul>
          <xsl:apply-templates select="*"/>
        </ul>
      </xsl:if>
    </li>
  </xsl:template>
</xsl:stylesheet>
