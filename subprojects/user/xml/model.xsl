<?xml version="1.0" encoding="UTF-8"?>
<!-- The page of one object of an XML export ("ID.xml"): where it sits in
     the tree, its variables and its children, each object linked to its
     own page "ID.xml". -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes" doctype-system="about:legacy-compat"/>

  <xsl:template match="/model">
    <html>
      <head>
        <title><xsl:value-of select="@fullpath"/></title>
        <style>
          body { font-family: sans-serif; font-size: 14px; margin: 1em 2em; color: #222; }
          .breadcrumbs, .siblings { margin-bottom: 0.5em; }
          .siblings { display: flex; justify-content: space-between; }
          h1 { font-size: 1.5em; margin: 0.3em 0; }
          h2 { font-size: 1.15em; margin: 1.2em 0 0.4em; }
          dl { display: grid; grid-template-columns: max-content auto; gap: 0.2em 1em; margin: 0; }
          dt { font-weight: bold; }
          dd { margin: 0; }
          table { border-collapse: collapse; }
          th, td { border: 1px solid #ccc; padding: 0.2em 0.6em; text-align: left; }
          th { background: #eef; }
          td.number { text-align: right; font-family: monospace; }
          td.number, td.unit, td.missing { white-space: nowrap; }
          td.flag { text-align: center; }
          .none, .missing { color: #888; font-style: italic; }
          .footer { margin-top: 2em; color: #666; font-size: 0.9em; }
        </style>
      </head>
      <body>
        <div class="breadcrumbs">
          <!-- Written nearest ancestor first: the root comes first here. -->
          <xsl:for-each select="breadcrumbs/breadcrumb">
            <xsl:sort select="position()" data-type="number" order="descending"/>
            <xsl:apply-templates select="." mode="link"/>
            <xsl:text> / </xsl:text>
          </xsl:for-each>
          <strong><xsl:value-of select="@tag"/></strong>
        </div>
        <div class="siblings">
          <span>
            <xsl:if test="preceding-sibling">
              <xsl:text>&#8592; </xsl:text>
              <xsl:apply-templates select="preceding-sibling" mode="link"/>
            </xsl:if>
          </span>
          <span>
            <xsl:if test="following-sibling">
              <xsl:apply-templates select="following-sibling" mode="link"/>
              <xsl:text> &#8594;</xsl:text>
            </xsl:if>
          </span>
        </div>

        <h1><xsl:value-of select="@tag"/></h1>
        <dl class="identity">
          <dt>Type</dt><dd><xsl:value-of select="@type"/></dd>
          <dt>Description</dt><dd><xsl:value-of select="@description"/></dd>
          <dt>Full path</dt><dd><xsl:value-of select="@fullpath"/></dd>
          <dt>Id</dt><dd><xsl:value-of select="@id"/></dd>
        </dl>

        <h2>Strings</h2>
        <xsl:choose>
          <xsl:when test="strings/string">
            <table class="strings">
              <tr><th>Tag</th><th>Description</th><th>Value</th></tr>
              <xsl:for-each select="strings/string">
                <tr>
                  <td><xsl:value-of select="@tag"/></td>
                  <td><xsl:value-of select="@description"/></td>
                  <td><xsl:value-of select="@value"/></td>
                </tr>
              </xsl:for-each>
            </table>
          </xsl:when>
          <xsl:otherwise><p class="none">none</p></xsl:otherwise>
        </xsl:choose>

        <h2>Integers</h2>
        <xsl:choose>
          <xsl:when test="integers/integer">
            <table class="integers">
              <tr><th>Tag</th><th>Description</th><th>Value</th></tr>
              <xsl:for-each select="integers/integer">
                <tr>
                  <td><xsl:value-of select="@tag"/></td>
                  <td><xsl:value-of select="@description"/></td>
                  <td class="number"><xsl:value-of select="@value"/></td>
                </tr>
              </xsl:for-each>
            </table>
          </xsl:when>
          <xsl:otherwise><p class="none">none</p></xsl:otherwise>
        </xsl:choose>

        <h2>Quantities</h2>
        <xsl:choose>
          <xsl:when test="quantities/quantity">
            <table class="quantities">
              <tr>
                <th>Tag</th><th>Description</th><th>Value</th><th>Unit</th>
                <th>Input</th><th>Output</th>
              </tr>
              <xsl:for-each select="quantities/quantity">
                <tr>
                  <td><xsl:value-of select="@tag"/></td>
                  <td><xsl:value-of select="@description"/></td>
                  <xsl:choose>
                    <xsl:when test="@value = 'NaN'">
                      <td class="missing">not computed</td>
                    </xsl:when>
                    <xsl:otherwise>
                      <td class="number"><xsl:value-of select="@value"/></td>
                    </xsl:otherwise>
                  </xsl:choose>
                  <td class="unit"><xsl:value-of select="@unit"/></td>
                  <td class="flag"><xsl:if test="@input = 'true'">&#10003;</xsl:if></td>
                  <td class="flag"><xsl:if test="@output = 'true'">&#10003;</xsl:if></td>
                </tr>
              </xsl:for-each>
            </table>
          </xsl:when>
          <xsl:otherwise><p class="none">none</p></xsl:otherwise>
        </xsl:choose>

        <h2>Submodels</h2>
        <xsl:choose>
          <xsl:when test="submodels/submodel">
            <table class="submodels">
              <tr><th>Tag</th><th>Type</th><th>Description</th></tr>
              <xsl:for-each select="submodels/submodel">
                <tr>
                  <td><xsl:apply-templates select="." mode="link"/></td>
                  <td><xsl:value-of select="@type"/></td>
                  <td><xsl:value-of select="@description"/></td>
                </tr>
              </xsl:for-each>
            </table>
          </xsl:when>
          <xsl:otherwise><p class="none">none</p></xsl:otherwise>
        </xsl:choose>

        <div class="footer">
          <xsl:value-of select="version"/>
          <xsl:text> &#8212; exported </xsl:text>
          <xsl:value-of select="timestamp"/>
        </div>
      </body>
    </html>
  </xsl:template>

  <!-- Any other object named on the page, as a link to its page. -->
  <xsl:template match="*" mode="link">
    <a href="{@id}.xml" title="{@fullpath}"><xsl:value-of select="@tag"/></a>
  </xsl:template>
</xsl:stylesheet>
